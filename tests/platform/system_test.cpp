#include <gtest/gtest.h>

#include <QTimer>
#include <vector>

#include "platform/clipboard.h"
#include "platform/event_loop.h"

namespace veq {
namespace {

TEST(ClipboardTest, PutReadAndClear) {
  PutClipboardText("equalizer=f=19:width_type=h:width=1:g=0");
  EXPECT_EQ(ClipboardText(), "equalizer=f=19:width_type=h:width=1:g=0");
  ClearClipboard();
  EXPECT_EQ(ClipboardText(), "");
  PutClipboardText("x");
  PutClipboardText("");
  EXPECT_EQ(ClipboardText(), "");
}

TEST(YieldTest, HandlesPendingEventsAndReturns) {
  std::vector<int> order;
  QObject context;
  QMetaObject::invokeMethod(
      &context,
      [&] {
        order.push_back(1);
        // Posted by a handler: waits for the next pass.
        QMetaObject::invokeMethod(
            &context, [&] { order.push_back(3); }, Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
  QMetaObject::invokeMethod(
      &context, [&] { order.push_back(2); }, Qt::QueuedConnection);
  EXPECT_FALSE(InsideNestedLoop());
  Yield();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  Yield();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(YieldTest, ActionsWaitForTheOutermostNestedLoop) {
  std::vector<std::string> order;
  QObject context;
  QMetaObject::invokeMethod(
      &context,
      [&] {
        EXPECT_TRUE(InsideNestedLoop());
        RunOutsideNestedLoops([&] { order.push_back("deferred"); });
        order.push_back("handler");
      },
      Qt::QueuedConnection);
  Yield();
  order.push_back("after yield");
  RunOutsideNestedLoops([&] { order.push_back("at once"); });
  EXPECT_EQ(order, (std::vector<std::string>{"handler", "deferred", "after yield", "at once"}));
}

}  // namespace
}  // namespace veq
