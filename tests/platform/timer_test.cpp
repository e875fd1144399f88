#include "platform/timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace veq {
namespace {

// Runs the event loop the way the main loop would, for a while.
void RunEventsFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(TimerTest, DisabledOrZeroIntervalRaisesNothing) {
  QObject owner;
  Timer timer(&owner, 5, true);
  int ticks = 0;
  QObject::connect(&timer, &Timer::Tick, [&] { ++ticks; });
  RunEventsFor(30);
  EXPECT_GT(ticks, 0);

  timer.SetEnabled(false);
  EXPECT_FALSE(timer.IsEnabled());
  const int stopped = ticks;
  RunEventsFor(30);
  EXPECT_EQ(ticks, stopped);

  timer.SetInterval(0);
  timer.SetEnabled(true);
  RunEventsFor(30);
  EXPECT_EQ(ticks, stopped);
  EXPECT_TRUE(timer.IsEnabled());
  timer.SetInterval(5);
  RunEventsFor(30);
  EXPECT_GT(ticks, stopped);
}

TEST(TimerTest, HandlerCanSwitchItsTimerOff) {
  QObject owner;
  Timer timer(&owner, 2, true);
  int ticks = 0;
  QObject::connect(&timer, &Timer::Tick, [&] {
    ++ticks;
    timer.SetEnabled(false);  // a one-shot timer
  });
  RunEventsFor(40);
  EXPECT_EQ(ticks, 1);
}

}  // namespace
}  // namespace veq
