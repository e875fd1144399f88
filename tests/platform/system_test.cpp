#include <gtest/gtest.h>

#include "platform/clipboard.h"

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

}  // namespace
}  // namespace veq
