#pragma once

#include <cstdint>

namespace veq {

// Colours the program keeps as numbers, packed 0x00BBGGRR.
inline constexpr std::uint32_t kGreen = 8454016;   // RGB(128,255,128)
inline constexpr std::uint32_t kYellow = 8454143;  // RGB(255,255,128)
inline constexpr std::uint32_t kRed = 255;         // RGB(255,0,0)
inline constexpr std::uint32_t kBlack = 0;
inline constexpr std::uint32_t kBlue = 0x00FF0000;  // RGB(0,0,255)

}  // namespace veq
