/*
 * Drives Tick from an inner QTimer, which runs only while the control is enabled and its interval
 * is above 0; Restart applies both conditions.
 */
#include "platform/timer.h"

namespace veq {

Timer::Timer(QObject* parent, int intervalMs, bool enabled) : QObject(parent) {
  connect(&timer_, &QTimer::timeout, this, &Timer::Tick);
  // Set directly, so that SetEnabled starts the count just once.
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

}  // namespace veq
