#include "core_response/sine_measure.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "support/audio_tools.h"
#include "support/temp_dir.h"

namespace veq::test {

namespace {

constexpr double kAmplitude = 0.1;
constexpr double kSeconds = 0.5;
// The slowest band (19 Hz, one octave) settles to well under 0.01 dB within this time.
constexpr double kSettleSeconds = 0.2;

std::optional<double> FindNumberAfter(const std::string& text, const std::string& key) {
  const auto pos = text.rfind(key);
  if (pos == std::string::npos) return std::nullopt;
  return std::strtod(text.c_str() + pos + key.size(), nullptr);
}

}  // namespace

std::optional<double> MeasureSineGainDb(const std::string& filter, double frequencyHz,
                                        int sampleRate) {
  TempDir dir;
  const std::filesystem::path raw = dir / "out.f32";
  char source[160];
  std::snprintf(source, sizeof source, "aevalsrc=%g*sin(2*PI*%.17g*t):s=%d:d=%g", kAmplitude,
                frequencyHz, sampleRate, kSeconds);
  const ToolResult r = RunTool({"ffmpeg", "-hide_banner", "-nostdin", "-v", "error", "-f", "lavfi",
                                "-i", source, "-af", filter, "-f", "f32le", raw.string()});
  if (r.exit_code != 0) return std::nullopt;
  const std::string bytes = ReadFileBytes(raw);
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));

  const auto first = static_cast<std::size_t>(kSettleSeconds * sampleRate);
  const double periods = std::floor((kSeconds - kSettleSeconds - 0.01) * frequencyHz);
  const auto count = static_cast<std::size_t>(std::lround(periods * sampleRate / frequencyHz));
  if (periods < 1 || first + count > samples.size()) return std::nullopt;
  double out = 0;
  double in = 0;
  for (std::size_t n = first; n < first + count; ++n) {
    const double x = kAmplitude * std::sin(2 * std::numbers::pi * frequencyHz *
                                           static_cast<double>(n) / sampleRate);
    in += x * x;
    out += static_cast<double>(samples[n]) * samples[n];
  }
  return 10 * std::log10(out / in);
}

std::optional<LevelStats> MeasureLevels(const std::filesystem::path& file) {
  const ToolResult r = RunTool({"ffmpeg", "-hide_banner", "-nostdin", "-i", file.string(), "-af",
                                "astats=measure_perchannel=none", "-f", "null", "-"});
  if (r.exit_code != 0) return std::nullopt;
  const auto dcOffset = FindNumberAfter(r.output, "DC offset: ");
  const auto rmsDb = FindNumberAfter(r.output, "RMS level dB: ");
  if (!dcOffset || !rmsDb) return std::nullopt;
  return LevelStats{*dcOffset, *rmsDb};
}

bool RenderFile(const std::filesystem::path& input, const std::string& filter,
                const std::filesystem::path& output) {
  return RunTool({"ffmpeg", "-hide_banner", "-nostdin", "-y", "-i", input.string(), "-af", filter,
                  output.string()})
             .exit_code == 0;
}

}  // namespace veq::test
