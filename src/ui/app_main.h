#pragma once

#include <optional>
#include <string>

namespace veq {

// Start-up: loads and builds the main window, sets the start values of the settings and
// shows the window. The program is then driven by window events; the first of them opens
// `source`, when one is given, as "Open Source" would.
void AppMain(const std::optional<std::string>& source = std::nullopt);

}  // namespace veq
