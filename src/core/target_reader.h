#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/target_curve.h"

namespace veq {

// Why a target text was refused: the line (1-based; 0 for the text as a whole), its text as
// written, and the reason.
struct TargetRefusal {
  int line = 0;
  std::string text;
  std::string reason;
};

// "line 7 (Filter 2: ON PK Fc abc Hz Gain 1 dB Q 1): the frequency 'abc' is not a number",
// or the reason alone for the text as a whole.
std::string DescribeRefusal(const TargetRefusal& refusal);

// What reading a target gave: the curve, or why it was refused; and the lines passed over,
// each named ("line 4: Filter 3 is OFF").
struct TargetRead {
  std::optional<TargetCurve> target;
  std::optional<TargetRefusal> refusal;
  std::vector<std::string> skipped;
};

// Reads Equalizer APO configuration text as equalizer programs and AutoEq write it:
//   Preamp: -6.1 dB
//   Filter 1: ON PK Fc 105 Hz Gain 6.5 dB Q 0.70      (or BW Oct 1.5 in place of Q 0.70)
//   GraphicEQ: 20 -5.4; 21 -5.3; ...
// Filter kinds: PK and PEQ (peaking), LSC and HSC (shelves whose Fc is the mid-gain point),
// LS and HS (shelves whose Fc is a corner, 12 dB or, written "LS 6dB", 6 dB per octave).
// Filters that are OFF and filters of other kinds (LP, HP, BP, NO, AP, ...) are skipped and
// named. Keywords are read without regard to case, numbers with a '.' or a ',' as the decimal
// separator; blank lines and lines starting with '#' are passed over. Anything else is refused,
// with its line and the reason, and so is a text holding no filter and no GraphicEQ curve.
TargetRead ReadTarget(std::string_view text);

}  // namespace veq
