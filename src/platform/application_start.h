#pragma once

#include <QApplication>
#include <memory>

namespace veq {

// Starts the window toolkit; `argc` and `argv` (the program name and Qt's own options) must
// outlive it. When the toolkit cannot open a window, typically because there is no display,
// it says so in one line on standard error and ends the process with status 1 instead of
// aborting; Qt's own messages about the failure are then not shown. Messages Qt gives on a
// start that succeeds are passed on once it has started.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv);

}  // namespace veq
