#pragma once

#include <string>

namespace veq {

// At least three digits with leading zeros: 1 -> "001", 254 -> "254".
std::string FormatThreeDigits(int value);

// Plain decimal with at most 15 significant digits: no exponent, no trailing zeros,
// no point for whole numbers ("1", "1.2", "-0.6", "120").
std::string ShortestDecimal(double value);

}  // namespace veq
