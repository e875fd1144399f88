// Test main of the desktop tests: the tests run in a desktop session of their own (an X
// server, a D-Bus session, the AT-SPI registry and an accessibility client attached), and
// the window on its X server, as users with a screen reader meet it.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "desktop_session.h"

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing |= std::strcmp(argv[i], "--gtest_list_tests") == 0;
  ::testing::InitGoogleTest(&argc, argv);
  // CTest lists the tests without running them: no session for that.
  if (listing) return RUN_ALL_TESTS();

  std::string why;
  const std::unique_ptr<veq::test::DesktopSession> session = veq::test::DesktopSession::Start(why);
  if (!session) {
    std::cerr << "no desktop session: " << why << "\n";
    return 1;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int status = 1;
  {
    QApplication app(argc, argv);
    status = RUN_ALL_TESTS();
  }
  return status;
}
