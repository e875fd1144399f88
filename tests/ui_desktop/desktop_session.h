#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace veq::test {

// A desktop of the test's own, as users run the program with a screen reader: an X server
// (Xvfb, on a display it picks itself, so sessions run side by side), a D-Bus session whose
// accessibility bus and AT-SPI registry start as a desktop starts them, and an accessibility
// client attached to it (tests/ui_desktop/atspi_client.py). Everything it starts ends with
// it, and with the test process, however that ends; every wait is bounded.
class DesktopSession {
 public:
  // Starts it all and sets DISPLAY, DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR for this
  // process; nothing on failure, and `why` says what failed.
  static std::unique_ptr<DesktopSession> Start(std::string& why);
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  const std::string& Display() const { return display_; }
  // The client's answer to "roles TITLE": one "role<TAB>name" line per control. The event
  // loop runs meanwhile, for the window to answer.
  std::vector<std::string> Roles(const std::string& windowTitle) const;

 private:
  DesktopSession() = default;

  std::filesystem::path folder_;  // the session's runtime folder
  std::string display_;
  int xvfb_ = 0;
  int bus_ = 0;
  int client_ = 0;
};

// The session the tests run in.
const DesktopSession& TheSession();

}  // namespace veq::test
