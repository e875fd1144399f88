#pragma once

#include <string>

namespace veq {

// The demuxer ffmpeg reads a source of that name with, for a source whose extension one of
// FFmpeg 5.1's demuxers claims without recognising its own content (headerless raw audio:
// ".sw", ".ub", ".ul", ".al", ".gsm", ".g722", ".sbc", ".aptx", ".dfpwm", ".302", ...). The
// tools read sources through a descriptor (/proc/self/fd/N), whose name has no extension, so
// they are told that demuxer with "-f" instead, and the in-process probe opens the source with
// it. `fd` is the opened source: FFmpeg's libraries look at its start with the real name, as
// ffmpeg would by the name (a file that its content names, such as an AIFF-C file named
// ".afc", is read as what it is). Empty for every other source, whose content names its format
// by descriptor as by name, and when FFmpeg's libraries cannot be loaded.
std::string InputFormatForName(const std::string& path, int fd);

}  // namespace veq
