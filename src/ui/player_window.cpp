#include "ui/player_window.h"

#include <algorithm>
#include <filesystem>

namespace veq {
namespace {

// Narrower than this, a strip beside the main window would show next to nothing.
constexpr int kNarrowestStrip = 200;

}  // namespace

QRect PlacePlayerWindow(const QRect& mainFrame, const QMargins& decoration, const QRect& screen) {
  const int dl = decoration.left();
  const int dt = decoration.top();
  const int horizontal = dl + decoration.right();
  const int outerHeight = kPlayerStripHeight + dt + decoration.bottom();
  const int outerWidth = mainFrame.width();
  const auto place = [](int left, int top, int outer, int frameWidth) {
    return QRect(left, top, std::max(1, outer - frameWidth), kPlayerStripHeight);
  };
  // Under or over the main window, its left edge kept on the screen.
  const int left = std::clamp(mainFrame.left(), screen.left(),
                              std::max(screen.left(), screen.right() + 1 - outerWidth));

  // Below: the frame starts under the main window's even if the position is its inside's.
  const int belowTop = mainFrame.bottom() + 1 + dt;
  if (belowTop + outerHeight - 1 <= screen.bottom()) {
    return place(left, belowTop, outerWidth, horizontal);
  }
  // Above: the frame ends over the main window's even if the position is its own.
  const int aboveTop = mainFrame.top() - outerHeight;
  if (aboveTop - dt >= screen.top()) return place(left, aboveTop, outerWidth, horizontal);

  const int top = std::clamp(mainFrame.top(), screen.top() + dt,
                             std::max(screen.top() + dt, screen.bottom() + 1 - outerHeight));
  const int rightLeft = mainFrame.right() + 1 + dl;
  const int rightRoom = screen.right() + 1 - rightLeft;
  const int leftRoom = mainFrame.left() - dl - screen.left();
  if (std::max(rightRoom, leftRoom) >= kNarrowestStrip) {
    if (rightRoom >= leftRoom) {
      return place(rightLeft, top, std::min(outerWidth, rightRoom), horizontal);
    }
    const int outer = std::min(outerWidth, leftRoom);
    return place(mainFrame.left() - outer, top, outer, horizontal);
  }
  // No room anywhere: the bottom of the screen, over as little of the window as can be.
  return place(left, screen.bottom() + 1 - outerHeight, outerWidth, horizontal);
}

std::string PlayerWindowTitle(const std::string& source) {
  const std::string name = std::filesystem::path(source).filename().string();
  return "Preview of " + (name.empty() ? source : name) + " - close this window to stop";
}

std::vector<std::string> PlayerWindowOptions(const QRect& place, const std::string& title) {
  return {"-window_title",
          title,
          "-left",
          std::to_string(place.left()),
          "-top",
          std::to_string(place.top()),
          "-x",
          std::to_string(place.width()),
          "-y",
          std::to_string(place.height())};
}

}  // namespace veq
