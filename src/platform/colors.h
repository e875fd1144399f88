#pragma once

#include <QColor>
#include <cstdint>

namespace veq {

// The program keeps colours as numbers packed 0x00BBGGRR (8454016 is RGB(128,255,128)).
// This is the one place where such numbers become toolkit colours.

// The packed number that stands for the system's button-face colour.
inline constexpr std::uint32_t kPackedButtonFace = 0x8000000F;

// The colour of a packed number. kPackedButtonFace gives ButtonFaceColor(); any other
// number with the high bit set names a system colour this program does not use and gives
// an invalid QColor. The byte above blue is ignored otherwise.
QColor FromPacked(std::uint32_t packed);

// The style's colour of button faces, from the application palette.
QColor ButtonFaceColor();

}  // namespace veq
