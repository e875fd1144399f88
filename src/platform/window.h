#pragma once

#include "platform/surface.h"

namespace veq {

// The frame a window gets.
enum class WindowKind {
  kMain,           // top-level with a task bar entry; minimize and close boxes, no maximize
  kFixedDialog,    // owned dialog frame, close box only; the user cannot resize it
  kSizableDialog,  // owned dialog frame, close box only; resizable
};

// Where the window goes the first time it is shown.
enum class StartPosition { kDefault, kCentreOwner, kCentreScreen };

// A top-level window: a Surface (it can draw lines and shapes itself and reports MouseMove
// over its own background) with the program's window life cycle.
//
// Load: constructing the window loads it, hidden; a subclass does its Load work in its
// constructor. A window with an owner stays above the owner and has no task bar entry
// (Qt::Dialog with the owner as parent); it is destroyed with its owner at the latest.
// Font Arial 8.25 pt, inherited by its controls.
//
// Outer size: outer size = client size + frame margins (frameGeometry() - geometry()),
// 15 twips to a pixel. The margins come from the window system: the offscreen platform
// knows them as soon as the platform window exists; an X11 window manager reports them
// once the window is shown (before that they count as 0); Xvfb without a window manager
// has none, and the outer size equals the client size.
class Window : public Surface {
  Q_OBJECT

 public:
  explicit Window(Window* owner = nullptr, WindowKind kind = WindowKind::kMain);

  void SetStartPosition(StartPosition position) { startPosition_ = position; }

  // Shows the window without blocking; the first show places it by its StartPosition.
  void ShowModeless();

  // Unloads the window: raises Unloading, stops its timers (the QTimers it
  // holds itself), hides it, and destroys it with
  // its controls once control is back in the event loop and no file dialog is open, so a
  // handler of this window that is still on the call stack (the one that opened a dialog,
  // inside whose loop the unload came) keeps valid objects until it returns. Later calls do
  // nothing. The close box and close() unload the window the same way.
  void Unload();
  bool IsUnloaded() const { return unloaded_; }

  int OuterWidthTwips() const;
  int OuterHeightTwips() const;
  void SetOuterWidthTwips(int twips);
  void SetOuterHeightTwips(int twips);
  void SetOuterSizeTwips(int widthTwips, int heightTwips);

  // Minimized state: QWidget::isMinimized(), showMinimized(), showNormal().
  // Icon: QWidget::setWindowIcon(), windowIcon(); ProgramIcon() is the program's own.

 signals:
  // The client size or the window state (minimized, restored) changed.
  void Resize();
  // Raised once when the window starts to unload (close box, close(), Unload()); it cannot
  // be cancelled. The window and its controls are still usable in the handler.
  void Unloading();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QSize FrameMargins();
  void SetClientSize(int width, int height);
  void PlaceForFirstShow();

  WindowKind kind_;
  StartPosition startPosition_ = StartPosition::kDefault;
  bool shown_ = false;
  bool unloaded_ = false;
};

}  // namespace veq
