#pragma once

namespace veq {

// Start-up: loads and builds the main window, sets the start values of the settings and
// shows the window. The program is then driven by window events.
void AppMain();

}  // namespace veq
