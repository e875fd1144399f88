#include "support/heard_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/audio_tools.h"

namespace veq::test {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

template <typename Sample>
std::vector<std::vector<float>> Deinterleave(const std::string& bytes, int channels, float scale) {
  std::vector<std::vector<float>> sound(channels);
  const std::size_t frames = bytes.size() / (sizeof(Sample) * channels);
  for (auto& channel : sound) channel.reserve(frames);
  for (std::size_t i = 0; i < frames * channels; ++i) {
    Sample sample;
    std::memcpy(&sample, bytes.data() + i * sizeof(Sample), sizeof sample);
    sound[i % channels].push_back(static_cast<float>(sample) * scale);
  }
  return sound;
}

}  // namespace

HeardSound::HeardSound(fs::path folder) : folder_(std::move(folder)) {
  fs::create_directories(folder_);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", File().c_str(), 1);
  if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 1);
}

HeardSound::~HeardSound() {
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
}

fs::path HeardSound::File() const {
  return folder_ / ("heard-" + std::to_string(file_) + ".raw");
}

fs::path HeardSound::NextFile() {
  ++file_;
  setenv("SDL_DISKAUDIOFILE", File().c_str(), 1);
  return File();
}

std::vector<std::vector<float>> ReadHeard(const fs::path& file, int channels) {
  return Deinterleave<std::int16_t>(ReadBytes(file), channels, 1.0f / 32768);
}

std::vector<std::vector<float>> DecodeChannels(const fs::path& file, int channels) {
  const fs::path raw = file.string() + ".f32";
  const ToolResult decoded =
      RunTool({"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-i",
               file.string(), "-f", "f32le", "-ac", std::to_string(channels), raw.string()});
  if (decoded.exit_code != 0)
    throw std::runtime_error("ffmpeg could not decode: " + decoded.output);
  std::vector<std::vector<float>> sound = Deinterleave<float>(ReadBytes(raw), channels, 1.0f);
  fs::remove(raw);
  return sound;
}

double LevelDb(const std::vector<float>& samples, int rate, double fromSeconds, double toSeconds) {
  const auto from = std::min(samples.size(), static_cast<std::size_t>(fromSeconds * rate));
  const auto to = std::min(samples.size(), static_cast<std::size_t>(toSeconds * rate));
  if (to <= from) return -300;
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
  return 10 * std::log10(sum / double(to - from) + 1e-30);
}

}  // namespace veq::test
