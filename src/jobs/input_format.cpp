#include "jobs/input_format.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "jobs/ffmpeg_libraries.h"
#include "jobs/name_extension.h"

namespace veq {

namespace {

// The extensions FFmpeg 5.1's sound demuxers claim without a probe of their own (daud, g722,
// afc, alaw, aptx, aptx_hd, bmv, dfpwm, g723_1, g729, sbc, mvi, mxg, rso, s8, sln, s16le, u8,
// mulaw, u16le), and the raw GSM demuxer's, whose probe needs more frames than a short file
// holds: only by such a name does ffmpeg find these formats.
constexpr std::array<std::string_view, 26> kClaimedByName = {
    "302",  "722",    "afc",  "al",  "aptx", "aptxhd", "bmv", "daud", "dfpwm",
    "g722", "g723_1", "g729", "gsm", "msbc", "mvi",    "mxg", "rco",  "rso",
    "sb",   "sbc",    "sln",  "sw",  "tco",  "ub",     "ul",  "uw"};

// The demuxer FFmpeg's own probe picks for the file by that name: what ffmpeg does with a
// name, from the same start of the file. Nothing when none fits.
std::string DemuxerByName(const FfmpegFunctions& av, const std::string& path, int fd) {
  const std::string file = "/proc/self/fd/" + std::to_string(fd);
  AVIOContext* io = nullptr;
  if (av.openFile(&io, file.c_str(), AVIO_FLAG_READ) < 0) return {};
  const AVInputFormat* format = nullptr;
  const int found = av.probeFormat(io, &format, path.c_str(), nullptr, 0, 0);
  av.closeFile(&io);
  return found >= 0 && format != nullptr ? format->name : "";
}

}  // namespace

std::string InputFormatForName(const std::string& path, int fd) {
  const std::string extension = NameExtension(path);
  if (std::find(kClaimedByName.begin(), kClaimedByName.end(), extension) == kClaimedByName.end()) {
    return {};
  }
  const FfmpegFunctions* av = FfmpegLibraries();
  return av == nullptr ? "" : DemuxerByName(*av, path, fd);
}

}  // namespace veq
