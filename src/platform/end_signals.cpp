#include "platform/end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>

namespace veq {
namespace {

constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGHUP, SIGINT};

// The handler's way into the event loop: it writes the signal's number to this pipe.
int wakeRead = -1;
int wakeWrite = -1;
// Lock-free, so the handler may touch it.
std::atomic<int> signalsTaken{0};
static_assert(std::atomic<int>::is_always_lock_free);

void TakeEndSignal(int signalNumber) {
  if (signalsTaken.fetch_add(1) > 0) {
    // Asked again: the end that the first one started did not come.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
    return;
  }
  const int saved = errno;
  const char byte = static_cast<char>(signalNumber);
  [[maybe_unused]] const ssize_t written = write(wakeWrite, &byte, 1);
  errno = saved;
}

bool InstallOnce() {
  if (wakeRead >= 0) return true;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  wakeRead = fds[0];
  wakeWrite = fds[1];
  struct sigaction action {};
  action.sa_handler = TakeEndSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking read of a tool's output comes back and reads again.
  for (const int signalNumber : kEndSignals) sigaction(signalNumber, &action, nullptr);
  return true;
}

}  // namespace

void OnEndSignals(QObject* context, std::function<void()> handler) {
  if (!InstallOnce()) return;
  auto* notifier = new QSocketNotifier(wakeRead, QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [handler = std::move(handler)] {
    char bytes[16];
    while (read(wakeRead, bytes, sizeof bytes) > 0) {
    }
    handler();
    // Handled: the next one is a first again.
    signalsTaken = 0;
  });
}

}  // namespace veq
