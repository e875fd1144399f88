#pragma once

#include <QMargins>
#include <QRect>
#include <string>
#include <vector>

namespace veq {

// The preview player's window: a strip as wide as the main window, beside it on the screen
// where it covers none of it, titled as the preview.

// The height of the strip's inside, in pixels: enough for ffplay's picture of the sound.
inline constexpr int kPlayerStripHeight = 120;

// The place handed to the player, on a screen whose free area is `screen`: its position
// (ffplay's -left and -top) and the size of its inside (-x and -y). Below the main window's
// frame `mainFrame` if it fits there, else above it, else to its right or left (narrower if
// need be), else at the bottom of the screen. `decoration` is what the window system puts
// around a window's inside (the main window's own margins); the position keeps the player's
// frame off the main window whether the system puts the frame or the inside there.
QRect PlacePlayerWindow(const QRect& mainFrame, const QMargins& decoration, const QRect& screen);

// "Preview of <file name> - close this window to stop"
std::string PlayerWindowTitle(const std::string& source);

// ffplay's items for that window: -window_title, -left, -top, -x and -y.
std::vector<std::string> PlayerWindowOptions(const QRect& place, const std::string& title);

}  // namespace veq
