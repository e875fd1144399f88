#include "jobs/output_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>

namespace veq {

namespace {

// The encoder of this FFmpeg that writes a codec as the probe names it; empty when there is
// none (a decoder only, or an encoder still marked experimental).
std::string EncoderOf(const std::string& codec) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kRenamed = {
      {{"mp3", "libmp3lame"}, {"vorbis", "libvorbis"}, {"opus", "libopus"}}};
  for (const auto& [name, encoder] : kRenamed) {
    if (codec == name) return std::string(encoder);
  }
  static constexpr std::array<std::string_view, 26> kSameName = {
      "pcm_u8",    "pcm_s8",    "pcm_s16le", "pcm_s16be", "pcm_s24le",    "pcm_s24be", "pcm_s32le",
      "pcm_s32be", "pcm_f32le", "pcm_f32be", "pcm_f64le", "pcm_f64be",    "pcm_alaw",  "pcm_mulaw",
      "flac",      "alac",      "wavpack",   "tta",       "aac",          "ac3",       "eac3",
      "mp2",       "wmav1",     "wmav2",     "adpcm_ms",  "adpcm_ima_wav"};
  for (const std::string_view name : kSameName) {
    if (codec == name) return codec;
  }
  return {};
}

// The codec ffmpeg writes for an extension when it is given none.
std::string DefaultCodecOf(const std::string& extension) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kDefaults = {{
      {"wav", "pcm_s16le"},
      {"aif", "pcm_s16be"},
      {"aiff", "pcm_s16be"},
      {"aifc", "pcm_s16be"},
      {"flac", "flac"},
      {"mp3", "mp3"},
      {"ogg", "vorbis"},
      {"oga", "flac"},
      {"opus", "opus"},
      {"m4a", "aac"},
      {"mp4", "aac"},
      {"aac", "aac"},
      {"wma", "wmav2"},
  }};
  for (const auto& [name, codec] : kDefaults) {
    if (extension == name) return std::string(codec);
  }
  return {};
}

// What the samples of a lossless source are: integers of so many bits, or floating point.
struct SampleKind {
  int bits = 0;
  bool floating = false;
};

// The stored sample kind of a lossless source; nothing for a lossy one, whose decoder's
// floating-point samples say nothing of what it holds.
std::optional<SampleKind> LosslessSamples(const AudioStreamFacts& stream) {
  static constexpr std::array<std::string_view, 8> kLossless = {
      "flac", "alac", "wavpack", "tta", "ape", "tak", "mlp", "truehd"};
  const std::string& codec = stream.codec;
  const bool linearPcm = codec.rfind("pcm_", 0) == 0 && codec != "pcm_alaw" && codec != "pcm_mulaw";
  if (!linearPcm && std::find(kLossless.begin(), kLossless.end(), codec) == kLossless.end()) {
    return std::nullopt;
  }
  std::string format = stream.sampleFormat;
  if (!format.empty() && format.back() == 'p') format.pop_back();  // planar or not, alike
  if (format == "u8") return SampleKind{8};
  if (format == "s16") return SampleKind{16};
  if (format == "s32" || format == "s64") {
    return SampleKind{std::min(stream.bitsPerRawSample.value_or(32), 32)};
  }
  if (format == "flt") return SampleKind{32, true};
  if (format == "dbl") return SampleKind{64, true};
  return std::nullopt;
}

// The PCM codec of a WAV (little-endian) or AIFF (big-endian) output for those samples.
std::string PcmCodec(const SampleKind& kind, bool bigEndian) {
  const std::string order = bigEndian ? "be" : "le";
  if (kind.floating) return (kind.bits > 32 ? "pcm_f64" : "pcm_f32") + order;
  if (kind.bits <= 8) return bigEndian ? "pcm_s8" : "pcm_u8";
  if (kind.bits <= 16) return "pcm_s16" + order;
  if (kind.bits <= 24) return "pcm_s24" + order;
  return "pcm_s32" + order;
}

// The bit rates of MPEG audio layer III in kbit/s: MPEG-1 from 32 kHz up, MPEG-2 below.
int Mp3RateAtLeast(int kbps, int sampleRate) {
  static constexpr std::array<int, 14> kHigh = {32,  40,  48,  56,  64,  80,  96,
                                                112, 128, 160, 192, 224, 256, 320};
  static constexpr std::array<int, 14> kLow = {8,  16, 24, 32,  40,  48,  56,
                                               64, 80, 96, 112, 128, 144, 160};
  const auto& rates = sampleRate >= 32000 || sampleRate == 0 ? kHigh : kLow;
  const auto at = std::lower_bound(rates.begin(), rates.end(), kbps);
  return at == rates.end() ? rates.back() : *at;
}

}  // namespace

std::string LowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

std::vector<std::string> OutputFormatOptions(const std::vector<AudioStreamFacts>& streams,
                                             std::optional<int> fileBitRateKbps,
                                             const std::string& sourcePath,
                                             const std::string& outputPath) {
  if (streams.empty()) return {};
  const AudioStreamFacts& stream = streams.front();
  // The stream's tags join the file's; the file's win where both have one.
  std::vector<std::string> options = {"-map_metadata", "0", "-map_metadata", "0:s:a:0"};

  const std::string extension = LowerExtension(outputPath);
  std::string codec = DefaultCodecOf(extension);
  if (extension == LowerExtension(sourcePath) && !EncoderOf(stream.codec).empty()) {
    codec = stream.codec;
  } else if (const std::optional<SampleKind> kind = LosslessSamples(stream);
             kind && (extension == "wav" || extension == "aif" || extension == "aiff" ||
                      extension == "aifc")) {
    codec = PcmCodec(*kind, extension != "wav");
  }
  if (!codec.empty() && codec != DefaultCodecOf(extension)) {
    options.insert(options.end(), {"-c:a", EncoderOf(codec)});
  }

  if (codec == "flac") {
    if (const std::optional<SampleKind> kind = LosslessSamples(stream)) {
      options.insert(options.end(), {"-sample_fmt", kind->bits <= 16 ? "s16" : "s32"});
    }
  }

  const bool lossy = codec == "mp3" || codec == "aac" || codec == "opus" || codec == "vorbis";
  const std::optional<int> kbps = stream.bitRateKbps ? stream.bitRateKbps : fileBitRateKbps;
  if (lossy && codec == stream.codec && kbps && *kbps > 0) {
    const int rate = codec == "mp3" ? Mp3RateAtLeast(*kbps, stream.sampleRate) : *kbps;
    options.insert(options.end(), {"-b:a", std::to_string(rate) + "k"});
    // libopus's variable rate can fall a third below its target: the rate is held instead.
    if (codec == "opus") options.insert(options.end(), {"-vbr", "off"});
  }
  return options;
}

}  // namespace veq
