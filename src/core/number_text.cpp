#include "core/number_text.h"

#include <cmath>
#include <cstdio>

namespace veq {

std::string FormatThreeDigits(int value) {
  char buf[16];
  if (value < 0) {
    std::snprintf(buf, sizeof buf, "-%03d", -value);
  } else {
    std::snprintf(buf, sizeof buf, "%03d", value);
  }
  return buf;
}

namespace {

void TrimFraction(std::string& text) {
  if (text.find('.') == std::string::npos) return;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
}

}  // namespace

std::string ShortestDecimal(double value) {
  if (!std::isfinite(value)) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  std::string text = buf;
  if (text.find('e') != std::string::npos) {
    // Very large or very small magnitudes: spell out 15 significant digits without an exponent.
    int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    int decimals = exponent < 0 ? 14 - exponent : 0;
    if (decimals > 60) decimals = 60;
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    text = buf;
    TrimFraction(text);
  }
  if (text == "-0") text = "0";
  return text;
}

}  // namespace veq
