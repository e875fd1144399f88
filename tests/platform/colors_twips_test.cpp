#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include "platform/colors.h"
#include "platform/twips.h"

namespace veq {
namespace {

struct PackedCase {
  std::uint32_t packed;
  int red, green, blue;
};

TEST(PackedColors, BecomeTheirColours) {
  const PackedCase cases[] = {
      {8454016, 128, 255, 128},     // green bar
      {8454143, 255, 255, 128},     // yellow bar
      {255, 255, 0, 0},             // red bar
      {0, 0, 0, 0},                 // black
      {0x00FF0000, 0, 0, 255},      // blue
      {0x00E0E0E0, 224, 224, 224},  // band numbers
      {0x00C0C0C0, 192, 192, 192},  // status strip
      {0x00563412, 0x12, 0x34, 0x56},
      {0x7F563412, 0x12, 0x34, 0x56},  // the byte above blue is not looked at
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.packed);
    const QColor color = FromPacked(c.packed);
    EXPECT_EQ(color, QColor(c.red, c.green, c.blue));
  }
}

TEST(PackedColors, ButtonFaceIsThePaletteColour) {
  EXPECT_EQ(FromPacked(kPackedButtonFace), QApplication::palette().color(QPalette::Button));
  EXPECT_EQ(ButtonFaceColor(), QApplication::palette().color(QPalette::Button));
  EXPECT_FALSE(FromPacked(0x80000005).isValid());  // a system colour the program never uses
}

TEST(Twips, ConvertToPixels) {
  const std::pair<int, int> cases[] = {
      {17550, 1170}, {5415, 361}, {5310, 354}, {8820, 588}, {6900, 460}, {3420, 228}, {8580, 572},
      {0, 0},        {7, 0},      {8, 1},      {22, 1},     {23, 2},     {-8, -1},
  };
  for (const auto& [twips, pixels] : cases) EXPECT_EQ(TwipsToPixels(twips), pixels) << twips;
  EXPECT_EQ(PixelsToTwips(1170), 17550);
}

}  // namespace
}  // namespace veq
