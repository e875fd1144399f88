#pragma once

#include <string>
#include <string_view>

#include "core/response_model.h"

namespace veq {

// The EQ string as ffplay and ffmpeg get it at a sample rate: the filters that would poison
// the whole output there (FilterFate::LeftOut) are left out, every other piece stays as it
// is and where it is. The EQ string itself, its window, the clipboard and saved text keep
// them all.
std::string ToolEqString(std::string_view eqString, int sampleRate);

// A filter as the program names it to the user: the band's label ("8K", "31.5hz") or
// "low cut".
std::string FilterName(const PeakingFilter& filter);

// What the tools are not given at the rate: "8K band left out at 16000Hz", or
// "4K, 8K left out at 16000Hz"; empty when every filter is handed on.
std::string LeftOutNote(const ChainModel& chain, int sampleRate);

}  // namespace veq
