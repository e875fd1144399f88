#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/response_model.h"

namespace veq {

// What the status strip says in the band read-out's place when the output would be bad.
struct OutputWarning {
  std::string text;    // short enough for the read-out's label
  std::string detail;  // the long form, for the label's tool tip
};

// The top of the band panel's scale in dB for a RangeMode: 12, or 6 for the narrow range.
double ScaleLimitDb(std::int16_t rangeMode);

// A warning when the chain's peak gain at the sample rate (master gain included) rises above
// the top of the range's scale, else the note of the filters that Preview and Save As leave
// out at that rate ("8K band left out at 16000Hz"), else nothing. A peak counts as above
// once it shows as above with one decimal, so a single band at the top of the scale gives
// no warning. The long form of a peak warning names the left-out filters too.
std::optional<OutputWarning> CheckOutput(const ChainModel& chain, double sampleRate,
                                         std::int16_t rangeMode);

}  // namespace veq
