/*
 * Takes a window from its first placing to its deletion and converts between outer sizes in twips
 * and client sizes in pixels. ShowModeless places the window once and then only shows and raises
 * it; closing it leads to Unload, which is final. The size setters take the frame's margins off
 * the outer size and meet in SetClientSize.
 */
#include "platform/window.h"

#include <QCloseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "platform/appearance.h"
#include "platform/file_dialog.h"
#include "platform/twips.h"

namespace veq {
namespace {

Qt::WindowFlags FlagsFor(WindowKind kind) {
  // CustomizeWindowHint turns the default decorations off, so a window gets just the buttons named
  // here and no maximise button.
  const Qt::WindowFlags frame = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (kind == WindowKind::kMain) return Qt::Window | frame | Qt::WindowMinimizeButtonHint;
  return Qt::Dialog | frame;
}

}  // namespace

Window::Window(Window* owner, WindowKind kind) : Surface(owner, FlagsFor(kind)), kind_(kind) {
  setFont(DefaultFont());
}

void Window::ShowModeless() {
  if (unloaded_) return;
  // Placed once only, so a window shown again stays where the user moved it.
  if (!shown_) PlaceForFirstShow();
  shown_ = true;
  show();
  raise();
  activateWindow();
}

void Window::PlaceForFirstShow() {
  QRect area;
  // Without an owner, kCentreOwner falls through to centring on the screen.
  if (startPosition_ == StartPosition::kCentreOwner && parentWidget())
    area = parentWidget()->window()->frameGeometry();
  else if (startPosition_ != StartPosition::kDefault && screen())
    area = screen()->availableGeometry();
  if (!area.isValid()) return;
  const QSize outer = size() + FrameMargins();
  // move() places the frame, so the outer size is what gets centred: 400 wide in an area 1000 wide
  // at x 100 goes to x 400.
  move(area.x() + (area.width() - outer.width()) / 2,
       area.y() + (area.height() - outer.height()) / 2);
}

void Window::Unload() {
  if (unloaded_) return;
  // Set before Unloading is raised, so a handler that closes or unloads the window again returns
  // at once.
  unloaded_ = true;
  emit Unloading();
  for (QTimer* timer : findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) timer->stop();
  hide();
  // The deletion may run later, and an owner may have destroyed the window by then; the QPointer
  // is null in that case.
  QPointer<Window> self(this);
  RunWhenNoFileDialogIsOpen([self] {
    if (self) self->deleteLater();
  });
}

QSize Window::FrameMargins() {
  // A platform window that exists knows its frame on platforms that can tell it before the
  // window is mapped; others report it from the first show on.
  create();
  return frameGeometry().size() - size();
}

int Window::OuterWidthTwips() const {
  return PixelsToTwips(frameGeometry().width());
}
int Window::OuterHeightTwips() const {
  return PixelsToTwips(frameGeometry().height());
}

void Window::SetOuterWidthTwips(int twips) {
  // With a frame 2 pixels wider than the client area, 4800 twips are 320 pixels and leave 318.
  SetClientSize(TwipsToPixels(twips) - FrameMargins().width(), height());
}

void Window::SetOuterHeightTwips(int twips) {
  SetClientSize(width(), TwipsToPixels(twips) - FrameMargins().height());
}

void Window::SetOuterSizeTwips(int widthTwips, int heightTwips) {
  const QSize margins = FrameMargins();
  SetClientSize(TwipsToPixels(widthTwips) - margins.width(),
                TwipsToPixels(heightTwips) - margins.height());
}

void Window::SetClientSize(int width, int height) {
  // An outer size smaller than the frame would come out negative; it becomes 0.
  const QSize size(std::max(width, 0), std::max(height, 0));
  if (kind_ == WindowKind::kFixedDialog)
    setFixedSize(size);
  else
    resize(size);
}

void Window::closeEvent(QCloseEvent* event) {
  Unload();
  event->accept();
}

void Window::resizeEvent(QResizeEvent* event) {
  Surface::resizeEvent(event);
  emit Resize();
}

void Window::changeEvent(QEvent* event) {
  Surface::changeEvent(event);
  // Minimising need not change the size, so a state change raises Resize itself; maximising can
  // raise it twice.
  if (event->type() == QEvent::WindowStateChange) emit Resize();
}

}  // namespace veq
