#include "platform/colors.h"

#include <QApplication>
#include <QPalette>

namespace veq {

QColor FromPacked(std::uint32_t packed) {
  if (packed == kPackedButtonFace) return ButtonFaceColor();
  if (packed & 0x80000000u) return QColor();
  return QColor(static_cast<int>(packed & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
                static_cast<int>((packed >> 16) & 0xFF));
}

QColor ButtonFaceColor() {
  return QApplication::palette().color(QPalette::Button);
}

}  // namespace veq
