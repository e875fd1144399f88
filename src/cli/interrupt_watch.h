#pragma once

namespace veq {

// The tools run in process groups of their own, so Ctrl-C on the terminal does not reach
// them. From this call on SIGINT, SIGTERM and SIGHUP are taken by a watcher thread: it stops
// every running tool and notes the interruption, which the caller checks between steps.
// Call it once, before any tool starts and before any other thread exists that does not block
// every signal.
void WatchForInterrupts();

// Whether one of those signals has arrived.
bool Interrupted();

// The exit status of an interrupted run: 128 + SIGINT.
inline constexpr int kInterruptedStatus = 130;

}  // namespace veq
