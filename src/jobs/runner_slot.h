#pragma once

#include <memory>

#include "jobs/dos_outputs.h"

namespace veq {

// The member (objDOS) in which an owner keeps its runner. Holding a runner subscribes the
// owner's handler to its ReceiveOutputs; storing another runner or nothing, or destroying the
// slot, ends that subscription. A job runs through a local copy from Get(), so its run goes on
// to the end when the slot is emptied meanwhile, and the chunks after that reach no handler.
class RunnerSlot {
 public:
  explicit RunnerSlot(DOSOutputs::ReceiveOutputsHandler handler);
  ~RunnerSlot();
  RunnerSlot(const RunnerSlot&) = delete;
  RunnerSlot& operator=(const RunnerSlot&) = delete;

  void Store(std::shared_ptr<DOSOutputs> runner);
  std::shared_ptr<DOSOutputs> Get() const { return mRunner; }

 private:
  const std::shared_ptr<const DOSOutputs::ReceiveOutputsHandler> mHandler;
  std::shared_ptr<DOSOutputs> mRunner;
};

}  // namespace veq
