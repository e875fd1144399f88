#include "platform/window_focus.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>

namespace veq {
namespace {

// A window manager that follows the desktop conventions says so on the root window.
bool WindowManagerRuns(xcb_connection_t* connection, xcb_window_t root) {
  constexpr const char* kCheck = "_NET_SUPPORTING_WM_CHECK";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, std::strlen(kCheck), kCheck), nullptr);
  if (atom == nullptr) return false;
  const xcb_atom_t check = atom->atom;
  std::free(atom);
  if (check == XCB_ATOM_NONE) return false;
  xcb_get_property_reply_t* property = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
  if (property == nullptr) return false;
  const bool runs = xcb_get_property_value_length(property) > 0;
  std::free(property);
  return runs;
}

}  // namespace

void TakeKeyboardFocus(QWidget& window) {
  // Off the screen there is no keyboard to take.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  window.activateWindow();
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (connection == nullptr) return;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (screen == nullptr || WindowManagerRuns(connection, screen->root)) return;
  xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT,
                      static_cast<xcb_window_t>(window.winId()), XCB_CURRENT_TIME);
  xcb_flush(connection);
}

}  // namespace veq
