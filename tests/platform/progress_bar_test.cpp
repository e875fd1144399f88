#include "platform/progress_bar.h"

#include <gtest/gtest.h>

#include <QProgressBar>

#include "platform/window.h"

namespace veq {
namespace {

TEST(ProgressBarTest, RefusedSettingsLeaveTheBarAsItWas) {
  struct Step {
    enum { kMax, kValue } what;
    double argument;
    bool accepted;
    double max, value;
  };
  const Step steps[] = {
      {Step::kMax, 0, false, 100, 0},  // not above the lower limit
      {Step::kMax, -5, false, 100, 0},
      {Step::kMax, 225.48, true, 225.48, 0},  // a duration keeps its fraction
      {Step::kValue, 83, true, 225.48, 83},
      {Step::kValue, 226, false, 225.48, 83},  // above the upper limit
      {Step::kValue, -1, false, 225.48, 83},
      {Step::kValue, 225.48, true, 225.48, 225.48},
      {Step::kMax, 200, false, 225.48, 225.48},  // would leave the value above it
      {Step::kValue, 0, true, 225.48, 0},
      {Step::kMax, 1, true, 1, 0},
  };
  Window window;
  ProgressBar bar(&window);
  EXPECT_EQ(bar.Min(), 0);
  EXPECT_EQ(bar.Max(), 100);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.argument);
    const bool accepted =
        step.what == Step::kMax ? bar.SetMax(step.argument) : bar.SetValue(step.argument);
    EXPECT_EQ(accepted, step.accepted);
    EXPECT_DOUBLE_EQ(bar.Max(), step.max);
    EXPECT_DOUBLE_EQ(bar.Value(), step.value);
  }
}

TEST(ProgressBarTest, DrawsTheShareOfTheRange) {
  Window window;
  ProgressBar bar(&window);
  bar.SetMax(225);
  bar.SetValue(45);
  auto* inner = bar.findChild<QProgressBar*>();
  ASSERT_NE(inner, nullptr);
  EXPECT_DOUBLE_EQ(static_cast<double>(inner->value() - inner->minimum()) /
                       (inner->maximum() - inner->minimum()),
                   0.2);
  EXPECT_FALSE(inner->isTextVisible());
}

}  // namespace
}  // namespace veq
