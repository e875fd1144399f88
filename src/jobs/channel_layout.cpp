#include "jobs/channel_layout.h"

#include <array>
#include <charconv>
#include <utility>

namespace veq {

std::optional<std::string> GuessedChannelLayout(int channels) {
  // FFmpeg's own list: the first layout it knows with that many channels.
  static constexpr std::array<std::pair<int, std::string_view>, 10> kLayouts = {{
      {1, "mono"},
      {2, "stereo"},
      {3, "2.1"},
      {4, "4.0"},
      {5, "5.0"},
      {6, "5.1"},
      {7, "6.1"},
      {8, "7.1"},
      {16, "hexadecagonal"},
      {24, "22.2"},
  }};
  for (const auto& [count, name] : kLayouts) {
    if (count == channels) return std::string(name);
  }
  return std::nullopt;
}

std::string ChannelLayoutFilter(std::string_view probedLayout) {
  // "1 channels", "2 channels", ...: ffprobe's words for a count without a layout.
  constexpr std::string_view kSuffix = " channels";
  if (!probedLayout.ends_with(kSuffix)) return {};
  const std::string_view digits = probedLayout.substr(0, probedLayout.size() - kSuffix.size());
  int channels = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), channels);
  if (error != std::errc() || end != digits.data() + digits.size()) return {};
  const std::optional<std::string> layout = GuessedChannelLayout(channels);
  return layout ? "aformat=channel_layouts=" + *layout : std::string();
}

}  // namespace veq
