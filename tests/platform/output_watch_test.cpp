#include "platform/output_watch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <string>

#include "support/qt_wait.h"

namespace veq {
namespace {

TEST(WatchDescriptorTest, ReadsFromTheEventLoopUntilTheReaderIsDoneThenWatchesNoMore) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string read;
  int calls = 0;
  bool ended = false;
  WatchDescriptor(fds[0], [&] {
    ++calls;
    char buffer[4];
    const ssize_t count = ::read(fds[0], buffer, sizeof buffer);
    if (count > 0) {
      read.append(buffer, static_cast<std::size_t>(count));
      return true;
    }
    ended = true;
    return false;
  });
  // Nothing to read: nothing is called.
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, 0);

  ASSERT_EQ(write(fds[1], "first", 5), 5);
  EXPECT_TRUE(test::WaitFor([&] { return read == "first"; }, 5000));
  ASSERT_EQ(write(fds[1], "-second", 7), 7);
  close(fds[1]);
  EXPECT_TRUE(test::WaitFor([&] { return ended; }, 5000));
  EXPECT_EQ(read, "first-second");
  const int callsAtEnd = calls;

  // The end stays readable; the watch that was told to stop calls no more.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(calls, callsAtEnd);
  close(fds[0]);
}

TEST(WatchDescriptorTest, AWatchStartedOnceTheLastHasEndedMayTakeItsDescriptorNumber) {
  // As a preview's next player, whose pipe gets the number of the one that has just closed.
  int first[2];
  ASSERT_EQ(pipe(first), 0);
  ASSERT_EQ(write(first[1], "a", 1), 1);
  close(first[1]);
  const int number = first[0];
  std::string next;
  bool nextEnded = false;
  WatchDescriptor(
      number,
      [&] {
        char c;
        return ::read(number, &c, 1) > 0;
      },
      [&] {
        // The first watch is gone by now: no notifier of the application watches the number.
        for (const QSocketNotifier* watch :
             QCoreApplication::instance()->findChildren<QSocketNotifier*>()) {
          EXPECT_FALSE(watch->isEnabled() && watch->socket() == number);
        }
        int second[2];
        ASSERT_EQ(pipe(second), 0);
        ASSERT_EQ(dup2(second[0], number), number);
        close(second[0]);
        WatchDescriptor(number, [&] {
          char buffer[8];
          const ssize_t count = ::read(number, buffer, sizeof buffer);
          if (count > 0) {
            next.append(buffer, static_cast<std::size_t>(count));
            return true;
          }
          nextEnded = true;
          return false;
        });
        ASSERT_EQ(write(second[1], "next", 4), 4);
        close(second[1]);
      });
  EXPECT_TRUE(test::WaitFor([&] { return nextEnded; }, 5000));
  EXPECT_EQ(next, "next");
  close(number);
}

}  // namespace
}  // namespace veq
