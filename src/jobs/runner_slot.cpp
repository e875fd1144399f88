#include "jobs/runner_slot.h"

#include <utility>

namespace veq {

RunnerSlot::RunnerSlot(DOSOutputs::ReceiveOutputsHandler handler)
    : mHandler(std::make_shared<const DOSOutputs::ReceiveOutputsHandler>(std::move(handler))) {}

RunnerSlot::~RunnerSlot() {
  Store(nullptr);
}

void RunnerSlot::Store(std::shared_ptr<DOSOutputs> runner) {
  const std::shared_ptr<DOSOutputs> previous = std::exchange(mRunner, std::move(runner));
  if (previous) previous->UnsubscribeReceiveOutputs(mHandler);
  if (mRunner) mRunner->SubscribeReceiveOutputs(mHandler);
}

}  // namespace veq
