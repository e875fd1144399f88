#pragma once

#include <functional>

namespace veq {

// Lets the windows handle all events pending now, then returns without waiting. One pass
// of the event dispatcher: input, paint and window-system events, posted events and timers
// that are due, each handled to completion. Events that those handlers post in turn wait
// for the next Yield or the main loop, so a handler that keeps posting cannot trap the
// caller. Windows unloaded during the pass stay in memory until no Yield is running (see
// Window::Unload).
void Yield();

// True while a Yield or a modal file dialog is running somewhere up the call stack.
bool InsideNestedLoop();

// Runs an action at once when no nested loop is running; otherwise when the outermost
// one has returned, in the order the actions were given.
void RunOutsideNestedLoops(std::function<void()> action);

// Marks a nested event loop (Yield, the file dialogs) for the duration of a scope.
class NestedLoopScope {
 public:
  NestedLoopScope();
  ~NestedLoopScope();
  NestedLoopScope(const NestedLoopScope&) = delete;
  NestedLoopScope& operator=(const NestedLoopScope&) = delete;
};

}  // namespace veq
