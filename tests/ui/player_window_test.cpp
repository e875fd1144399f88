// Where the preview's player shows its window: beside the main window, never over it,
// whether the window system puts a window's frame or its inside at the position given.
#include "ui/player_window.h"

#include <gtest/gtest.h>

namespace veq {
namespace {

enum class Side { kBelow, kAbove, kRight, kLeft, kOverlapping };

// The player's frame as the window system would draw it, for either reading of the position.
QRect FrameAtPosition(const QRect& place, const QMargins& decoration) {
  return QRect(place.topLeft(), place.size().grownBy(decoration));
}
QRect FrameAroundInside(const QRect& place, const QMargins& decoration) {
  return place.marginsAdded(decoration);
}

TEST(PlayerWindowTest, TheStripGoesWhereItCoversNoneOfTheMainWindow) {
  struct Case {
    const char* name;
    QRect mainFrame;
    QMargins decoration;
    QRect screen;
    Side side;
  };
  const QMargins kTitled(2, 30, 2, 2);
  const QRect kScreen(0, 0, 1920, 1080);
  const Case cases[] = {
      {"room below", {100, 100, 1174, 400}, kTitled, kScreen, Side::kBelow},
      {"no window system frame", {215, 323, 1170, 361}, {}, {0, 0, 1600, 1000}, Side::kBelow},
      {"at the bottom of the screen", {100, 600, 1174, 480}, kTitled, kScreen, Side::kAbove},
      {"a second screen to the right",
       {2020, 900, 1174, 180},
       kTitled,
       {1920, 0, 1920, 1080},
       Side::kAbove},
      {"as tall as the screen, room to its right",
       {0, 0, 1174, 1080},
       kTitled,
       kScreen,
       Side::kRight},
      {"as tall as the screen, room to its left",
       {700, 0, 1174, 1080},
       kTitled,
       kScreen,
       Side::kLeft},
      {"the whole screen", {0, 0, 1920, 1080}, kTitled, kScreen, Side::kOverlapping},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect place = PlacePlayerWindow(c.mainFrame, c.decoration, c.screen);
    EXPECT_EQ(place.height(), kPlayerStripHeight);
    for (const QRect& frame :
         {FrameAtPosition(place, c.decoration), FrameAroundInside(place, c.decoration)}) {
      if (c.side == Side::kOverlapping) {
        EXPECT_TRUE(c.screen.contains(FrameAtPosition(place, c.decoration)))
            << "on the screen at least";
        continue;
      }
      EXPECT_FALSE(frame.intersects(c.mainFrame));
      EXPECT_TRUE(c.screen.contains(frame)) << "on the screen";
      switch (c.side) {
        case Side::kBelow:
          EXPECT_GT(frame.top(), c.mainFrame.bottom());
          break;
        case Side::kAbove:
          EXPECT_LT(frame.bottom(), c.mainFrame.top());
          break;
        case Side::kRight:
          EXPECT_GT(frame.left(), c.mainFrame.right());
          break;
        case Side::kLeft:
          EXPECT_LT(frame.right(), c.mainFrame.left());
          break;
        case Side::kOverlapping:
          break;
      }
    }
    const QRect frame = FrameAtPosition(place, c.decoration);
    if (c.side == Side::kBelow || c.side == Side::kAbove || c.side == Side::kOverlapping) {
      EXPECT_EQ(frame.width(), c.mainFrame.width()) << "as wide as the main window";
      EXPECT_EQ(frame.left(), c.mainFrame.left());
    } else {
      EXPECT_GE(frame.width(), 200);
      EXPECT_LE(frame.width(), c.mainFrame.width());
    }
  }
  // Directly under the main window where the system draws no frame.
  EXPECT_EQ(PlacePlayerWindow({215, 323, 1170, 361}, {}, {0, 0, 1600, 1000}),
            QRect(215, 684, 1170, kPlayerStripHeight));
}

TEST(PlayerWindowTest, TheTitleSaysWhatPlaysAndHowToStopIt) {
  EXPECT_EQ(PlayerWindowTitle("/music/My Song.flac"),
            "Preview of My Song.flac - close this window to stop");
  EXPECT_EQ(PlayerWindowOptions(QRect(10, 20, 300, 120), "T"),
            (std::vector<std::string>{"-window_title", "T", "-left", "10", "-top", "20", "-x",
                                      "300", "-y", "120"}));
}

}  // namespace
}  // namespace veq
