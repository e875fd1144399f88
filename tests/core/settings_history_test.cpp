// The undo history's steps: what makes one, what redo keeps, and its limit.
#include "core/settings_history.h"

#include <gtest/gtest.h>

namespace veq {
namespace {

// The band at the position, built as updated ("-0" at 0) or not ("0").
SettingsSnapshot WithBand(int band, int position, bool updated = true) {
  SettingsSnapshot snapshot;
  snapshot.controls.bands[band] = position;
  snapshot.built.emplace();
  snapshot.built->bands[band] = {position, updated};
  return snapshot;
}

TEST(SettingsHistoryTest, OnlyAMovedControlIsAStepAndANewStepDropsTheRedo) {
  SettingsHistory history;
  history.Start(WithBand(0, 0, false));
  // The same positions with a gain text written anew: no step, the step's texts refreshed.
  EXPECT_FALSE(history.Record(WithBand(0, 0)));
  EXPECT_EQ(history.UndoSteps(), 0u);
  EXPECT_TRUE(history.Current()->built->bands[0].updated);

  EXPECT_TRUE(history.Record(WithBand(1, -3)));
  EXPECT_TRUE(history.Record(WithBand(2, 4)));
  ASSERT_EQ(history.Undo()->controls.bands[1], -3);
  ASSERT_TRUE(history.Undo()->built->bands[0].updated);
  EXPECT_FALSE(history.Undo().has_value()) << "nothing before the start";
  EXPECT_EQ(history.RedoSteps(), 2u);
  EXPECT_EQ(history.Redo()->controls.bands[1], -3);

  EXPECT_TRUE(history.Record(WithBand(5, 1)));
  EXPECT_EQ(history.RedoSteps(), 0u) << "a new change after an undo ends the redo";
  EXPECT_FALSE(history.Redo().has_value());
  EXPECT_EQ(history.Undo()->controls.bands[1], -3);
}

TEST(SettingsHistoryTest, KeepsItsNumberOfStepsAndDropsTheOldest) {
  SettingsHistory history(100);
  history.Start(WithBand(0, 0));
  for (int i = 1; i <= 150; ++i) {
    SettingsSnapshot step = WithBand(0, 0);
    step.controls.bandWidth = i;
    history.Record(step);
  }
  EXPECT_EQ(history.UndoSteps(), 100u);
  std::optional<SettingsSnapshot> back;
  for (int i = 0; i < 100; ++i) back = history.Undo();
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->controls.bandWidth, 50) << "the 100 latest steps";
  EXPECT_FALSE(history.Undo().has_value());
}

}  // namespace
}  // namespace veq
