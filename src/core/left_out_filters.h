#pragma once

#include <string>

#include "core/response_model.h"

namespace veq {

// A filter as the program names it to the user: the band's label ("8K", "31.5hz") or
// "low cut".
std::string FilterName(const PeakingFilter& filter);

// What the tools are not given at the rate: "8K band left out at 16000Hz", or
// "4K, 8K left out at 16000Hz"; empty when every filter is handed on.
std::string LeftOutNote(const ChainModel& chain, int sampleRate);

}  // namespace veq
