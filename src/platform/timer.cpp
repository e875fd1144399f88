#include "platform/timer.h"

#include <QPointer>

namespace veq {

Timer::Timer(QObject* parent, int intervalMs, bool enabled) : QObject(parent) {
  connect(&timer_, &QTimer::timeout, this, &Timer::OnTimeout);
  interval_ = intervalMs;
  SetEnabled(enabled);
}

void Timer::SetInterval(int ms) {
  interval_ = ms;
  Restart();
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Restart();
}

void Timer::Restart() {
  if (enabled_ && interval_ > 0)
    timer_.start(interval_);
  else
    timer_.stop();
}

void Timer::OnTimeout() {
  if (inTick_) return;
  QPointer<Timer> self(this);
  inTick_ = true;
  emit Tick();
  if (self) inTick_ = false;
}

}  // namespace veq
