#pragma once

#include <optional>
#include <string>
#include <thread>

#include "jobs/probe_reader.h"

namespace veq {

// The facts ProbeReader reads from ffprobe's output for a source, found by FFmpeg's own
// libraries inside this process: the same opening and reading of the source that ffprobe does,
// without starting a process and loading the libraries anew for every source. The facts are
// ended; a source that cannot be opened or read (no such file, a text, an empty file) has no
// duration and no stream, as ffprobe's error line gives. Nothing when FFmpeg's libraries cannot
// be loaded, so that the caller runs ffprobe instead. `inputFormat` names the demuxer, as the
// tools' "-f" does (SourceFile::InputFormat); empty, the content tells it.
// Safe to call from several threads at once.
//
// How far the probe reads: kWhole as ffprobe does. kHeaderWhereItTells reads no more than the
// header of a WAV file that holds nothing but linear PCM audio, where the header tells every
// fact but one: FFmpeg reads on through 128 KB of a 16-bit source's samples for a compressed
// stream in disguise (MP3 frames in a file that says PCM), which a render's own ffmpeg does as
// well. Such facts say codecsFromHeader; the codecs the render's ffmpeg names for its input
// (ReadInputAudioCodecs) confirm them, or a probe of the whole is to follow. Every other source
// is read whole.
enum class ProbeReach { kWhole, kHeaderWhereItTells };

std::optional<ProbeFacts> ProbeInProcess(const std::string& source,
                                         const std::string& inputFormat = {},
                                         ProbeReach reach = ProbeReach::kWhole);

// Loads FFmpeg's libraries for ProbeInProcess on a thread of its own while the caller goes on,
// for a process that is about to probe: loading them takes tens of milliseconds, which the first
// probe then no longer waits for in full. Destroying it waits for the load to end. Without a
// thread the first probe loads them, as it would without this. The thread takes no signal.
class ProbeLibrariesPreload {
 public:
  ProbeLibrariesPreload();
  ~ProbeLibrariesPreload();
  ProbeLibrariesPreload(const ProbeLibrariesPreload&) = delete;
  ProbeLibrariesPreload& operator=(const ProbeLibrariesPreload&) = delete;

 private:
  std::thread loading_;
};

}  // namespace veq
