#include "cli/interrupt_watch.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <system_error>
#include <thread>

#include "jobs/child_process.h"

namespace veq {

namespace {

std::atomic<bool> interrupted{false};

sigset_t WatchedSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  return signals;
}

}  // namespace

void WatchForInterrupts() {
  // Blocked here, the signals stay blocked in every thread started later; the children get a
  // clean mask from the runner.
  const sigset_t signals = WatchedSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  try {
    std::thread([signals] {
      for (;;) {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0) continue;
        interrupted = true;
        StopAllRunningCommands();
      }
    }).detach();
  } catch (const std::system_error&) {
    // Without a watcher the signals keep their default effect.
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
  }
}

bool Interrupted() {
  return interrupted;
}

}  // namespace veq
