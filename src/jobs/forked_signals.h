#pragma once

#include <signal.h>

namespace veq {

// For a child process before it runs on its own: every signal back to its default action
// (no handler of the program, no ignored SIGPIPE or blocked SIGTERM inherited from the window
// toolkit, which would make a stop fail) and none blocked. Async-signal-safe.
inline void RestoreDefaultSignals() {
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    sigaction(signalNumber, &defaultAction, nullptr);
  }
  sigset_t noSignals;
  sigemptyset(&noSignals);
  sigprocmask(SIG_SETMASK, &noSignals, nullptr);
}

}  // namespace veq
