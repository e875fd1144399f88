#pragma once

#include <string>
#include <vector>

namespace veq {

// The muxer ffmpeg would choose for an output of that name, by the name's extension: the
// render hands ffmpeg a descriptor (/proc/self/fd/N), whose name tells it nothing, and names
// the format with "-f" instead. Empty for an extension no muxer that holds audio claims (a
// playlist format, which writes further files beside its own, and the tags-only text format
// are left out too): ffmpeg then refuses the output as it refuses an unknown name.
std::string MuxerForName(const std::string& path);

// The output items that make ffmpeg write, into a descriptor, what it writes into a file of
// that name: "-f" and the muxer, and what a muxer would otherwise read from the name (an .m2ts
// name makes the MPEG-TS muxer write 192-byte packets, a .pcm name the ALP muxer its PCM
// variant). None for an extension without a muxer.
std::vector<std::string> MuxerOptions(const std::string& path);

}  // namespace veq
