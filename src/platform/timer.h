#pragma once

#include <QObject>
#include <QTimer>

namespace veq {

// A timer control: while enabled with an interval above 0 it raises Tick every interval.
// Tick is never raised again while a Tick handler is still running (a handler that yields
// or runs a job must not be re-entered by its own timer); ticks due meanwhile are dropped.
// Qt skips a QTimer that is being delivered, but not one restarted inside its handler
// (SetInterval, disable and enable), which gets a new timer id: the guard covers both.
// Parent it to its window: unloading the window stops it.
class Timer : public QObject {
  Q_OBJECT

 public:
  explicit Timer(QObject* parent, int intervalMs = 0, bool enabled = false);

  int Interval() const { return interval_; }
  // Restarts the count when the timer is running; 0 stops the ticks but keeps it enabled.
  void SetInterval(int ms);

  bool IsEnabled() const { return enabled_; }
  // Enabling starts a full interval; enabling an enabled timer changes nothing.
  void SetEnabled(bool enabled);

 signals:
  // The Timer event.
  void Tick();

 private:
  void Restart();
  void OnTimeout();

  QTimer timer_;
  int interval_ = 0;
  bool enabled_ = false;
  bool inTick_ = false;
};

}  // namespace veq
