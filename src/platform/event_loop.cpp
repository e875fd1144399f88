#include "platform/event_loop.h"

#include <QCoreApplication>
#include <utility>
#include <vector>

namespace veq {
namespace {

int nestedLoopDepth = 0;

std::vector<std::function<void()>>& PendingActions() {
  static std::vector<std::function<void()>> actions;
  return actions;
}

}  // namespace

NestedLoopScope::NestedLoopScope() {
  ++nestedLoopDepth;
}

NestedLoopScope::~NestedLoopScope() {
  if (--nestedLoopDepth > 0) return;
  std::vector<std::function<void()>> actions;
  actions.swap(PendingActions());
  for (auto& action : actions) action();
}

void Yield() {
  NestedLoopScope scope;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool InsideNestedLoop() {
  return nestedLoopDepth > 0;
}

void RunOutsideNestedLoops(std::function<void()> action) {
  if (nestedLoopDepth == 0) {
    action();
    return;
  }
  PendingActions().push_back(std::move(action));
}

}  // namespace veq
