#pragma once

#include <optional>
#include <string>
#include <vector>

#include "jobs/probe_reader.h"

namespace veq {

// The output options of a render that keep what the source's first audio stream is made of,
// as far as the output's format can hold it (ffmpeg's defaults would otherwise write, say, a
// 24-bit WAV as 16-bit and a 192 kbit/s MP3 at 128 kbit/s):
// - the tags: the source's file tags and those of its audio stream (Ogg keeps them there);
// - an output with the source's extension keeps the source's codec, when this FFmpeg has an
//   encoder for it ("-c:a libvorbis" for a Vorbis .oga, which would otherwise become FLAC);
// - a WAV or AIFF output of a lossless source gets the PCM codec of the source's sample format
//   (8-, 16-, 24- or 32-bit integer, 32- or 64-bit float), a FLAC output 16 bits for a source
//   of up to 16 and 24 bits, the most this FLAC encoder writes, for more;
// - an output in the source's lossy codec (MP3, AAC, Opus, Vorbis) gets at least the source's
//   bit rate: the stream's, else the whole file's; MP3 rounds up to the next rate the format
//   has, and Opus is held to that rate ("-vbr off"), as its variable rate falls well below it.
// The sample rate and the channel layout need no option: the filter item changes neither, and
// ffmpeg keeps both whenever the output's encoder can take them.
// `streams` and `fileBitRateKbps` are what the source's probe read; `outputPath` gives the
// output's extension (a staged name keeps it). Nothing for a source without a known audio
// stream.
// The extension of a path without its dot, in lower case ("WAV" gives "wav"); empty when the
// name has none.
std::string LowerExtension(const std::string& path);

std::vector<std::string> OutputFormatOptions(const std::vector<AudioStreamFacts>& streams,
                                             std::optional<int> fileBitRateKbps,
                                             const std::string& sourcePath,
                                             const std::string& outputPath);

}  // namespace veq
