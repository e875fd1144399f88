/*
 * Checks two questions asked of a preset file without a window: whether a numbered preset is
 * saved, and what state selecting it would give. PresetIsSaved looks for the section and its
 * Frequency key, while SelectedPresetState returns the full EqualizerState as it stands after
 * start-up followed by the selection.
 */
#include "presets/preset_lookup.h"

#include <gtest/gtest.h>

#include <string>

#include "core/equalizer_state.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

TEST(PresetLookupTest, OnlyASectionWithItsKeyIsSaved) {
  const test::TempDir dir;
  const std::string file = (dir / "AppPresets.ini").string();
  EXPECT_FALSE(PresetIsSaved(1, {file}));  // no file at all

  test::WriteFileBytes(file,
                       "[Preset#1]\nFrequency=1:2:3\n"
                       "[preset#2]\nfrequency=\n"
                       "[Preset#3]\nOther=1\n"
                       "[Preset#4]\n");
  EXPECT_TRUE(PresetIsSaved(1, {file}));
  EXPECT_TRUE(PresetIsSaved(2, {file}));  // names match without case; an empty value is saved
  // Preset 3 has a section with another key, preset 4 a section without keys, and preset 5 no
  // section.
  EXPECT_FALSE(PresetIsSaved(3, {file}));
  EXPECT_FALSE(PresetIsSaved(4, {file}));
  EXPECT_FALSE(PresetIsSaved(5, {file}));
}

TEST(PresetLookupTest, SelectedStateIsTheWindowsAfterStartUpAndTheClick) {
  const test::TempDir dir;
  const std::string file = (dir / "AppPresets.ini").string();
  test::WriteFileBytes(
      file,
      "[Preset#1]\nFrequency=0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:"
      "0:0:0:0:0:LowCut=1:Range=0:BandWidth=001:AudioGain=60\n"
      "[Preset#2]\nFrequency=0:-4:LowCut=1:Range=0:BandWidth=002:AudioGain=200\n");
  // Only the gain moves: the EQ string is never built.
  const EqualizerState gainOnly = SelectedPresetState(1, {file});
  // 60 / 20 is slider position 3, and 3 / 5 is 0.6.
  EXPECT_EQ(gainOnly.MasterGain, 0.6);
  EXPECT_EQ(gainOnly.EqString, "");
  EXPECT_EQ(gainOnly.CurrentPreset, 1);

  const EqualizerState shaped = SelectedPresetState(2, {file});
  EXPECT_EQ(shaped.MasterGain, 2.0);
  // Searching backwards from position 0 can match only at the very start, so this compares the
  // head of the chain. Band 1 is stored as -4 and appears as g=4.
  EXPECT_EQ(shaped.EqString.rfind("equalizer=f=19:width_type=o:width=2:g=-0,"
                                  "equalizer=f=20:width_type=o:width=2:g=4,",
                                  0),
            0u)
      << shaped.EqString;

  // Not saved: the window's fallback, the "+/- 6 db" range with band 0 at 1.
  const EqualizerState fallback = SelectedPresetState(3, {file});
  EXPECT_EQ(fallback.RangeMode, 1);
  EXPECT_EQ(fallback.BandGain[0], "-1");
  EXPECT_EQ(fallback.MasterGain, 1.0);
}

}  // namespace
}  // namespace veq
