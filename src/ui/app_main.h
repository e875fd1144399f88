#pragma once

namespace veq {

// Start-up: builds and shows the main window. The program is then driven by window events.
void AppMain();

}  // namespace veq
