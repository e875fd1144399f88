#pragma once

namespace veq {

// Outer window sizes are given in twips: 1/1440 inch, 15 to a screen pixel.
inline constexpr int kTwipsPerPixel = 15;

// Nearest whole pixel; halves round away from zero.
constexpr int TwipsToPixels(int twips) {
  return (twips >= 0 ? twips + kTwipsPerPixel / 2 : twips - kTwipsPerPixel / 2) / kTwipsPerPixel;
}

constexpr int PixelsToTwips(int pixels) {
  return pixels * kTwipsPerPixel;
}

}  // namespace veq
