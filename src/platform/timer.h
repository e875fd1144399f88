#pragma once

#include <QObject>
#include <QTimer>

namespace veq {

// A timer control: while enabled with an interval above 0 it raises Tick every interval. A
// handler is never re-entered by its own timer: no handler runs an event loop of its own, and
// no tick opens a file dialog; ticks that fall due while the window thread is busy come as
// one. Parent it to its window: unloading the window stops it.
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

  QTimer timer_;
  int interval_ = 0;
  bool enabled_ = false;
};

}  // namespace veq
