#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veq {

// A stream whose file names only its channel count (a 16-bit WAV as most tools write it,
// raw PCM) has no channel layout: ffprobe shows "2 channels" where it would show "stereo".
// ffmpeg then takes the usual layout for that many channels, ffplay does not, and ffplay's
// band filters, which filter the channels a layout names, leave such a stream as it is.

// The layout ffmpeg takes for a stream of `channels` channels without one ("mono",
// "stereo", "5.1", ...); nothing for a count it has none for.
std::optional<std::string> GuessedChannelLayout(int channels);

// The filter that gives a stream that layout, for a stream whose probe shows `probedLayout`
// ("aformat=channel_layouts=stereo" for "2 channels"); empty when the stream has a layout
// of its own, or no usual one.
std::string ChannelLayoutFilter(std::string_view probedLayout);

}  // namespace veq
