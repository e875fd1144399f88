#include "presets/preset_loading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/status_texts.h"
#include "model_rig.h"
#include "presets/preset_lookup.h"
#include "presets/preset_store.h"
#include "presets/profile_edits.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

using test::AllGains;
using test::DocumentedEqString;
using test::ModelRig;

struct PresetRig : ModelRig {
  PresetRig() : file{(dir / "AppPresets.ini").string()} {}
  void Store(int number, const std::string& value) {
    ASSERT_TRUE(test::WriteProfileString(PresetSection(number), "Frequency", value, file.path));
  }
  void Select(int number) { SelectPreset(model, file, number); }

  test::TempDir dir;
  PresetFileLocation file;
};

std::string Bands(const std::string& each) {
  std::string value;
  for (int i = 0; i < kBandCount; ++i) value += each + ":";
  return value;
}

TEST(PresetLoadingTest, AClickIsOneRebuildAndOneChangeSet) {
  PresetRig rig;
  // Each click changes the range (32 bands back to 0), the bandwidth (32 updates) and every
  // band (32 more): 96 rebuilds where the window drives its sliders.
  rig.Store(1, Bands("5") + "LowCut=1:Range=0:BandWidth=010:AudioGain=100");
  rig.Store(2, Bands("-3") + "LowCut=0:Range=1:BandWidth=020:AudioGain=140");
  rig.Select(1);
  rig.Told();
  for (int number : {2, 1, 2}) {
    SCOPED_TRACE(number);
    const int rebuilds = rig.model.ChainRebuilds();
    rig.Select(number);
    EXPECT_EQ(rig.model.ChainRebuilds(), rebuilds + 1);
    const std::vector<EqualizerChanges> told = rig.Told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].bands.all());
    EXPECT_TRUE(told[0].range && told[0].bandLimits && told[0].bandWidth && told[0].gain);
    EXPECT_TRUE(told[0].chain && told[0].preset && told[0].lowCut);
    // What the window gives for the same click.
    EXPECT_EQ(rig.model.EqString(), SelectedPresetState(number, rig.file).EqString);
  }
  EXPECT_EQ(rig.model.EqString(), DocumentedEqString(20, true, AllGains("3")));
  EXPECT_EQ(rig.model.MasterGain(), 1.4);
  EXPECT_EQ(rig.model.Text(ViewText::kPresetStatus), "Preset Settings: 2");
  EXPECT_EQ(rig.model.Text(ViewText::kValueStatus), "Selected Frequency Value:  0db");
  EXPECT_EQ(rig.model.Text(ViewText::kFrequencyStatus), "Selected Frequency: 20K")
      << "the last band that moved";
}

TEST(PresetLoadingTest, TheRangeGoesFirstAndTheStoredBandsStay) {
  PresetRig rig;
  rig.Store(2,
            "3:2:1:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:-1:-2:-3:-4:"
            "LowCut=0:Range=1:BandWidth=012:AudioGain=140");
  for (int i = 0; i < kBandCount; ++i) rig.model.MoveBand(i, -12);
  rig.Select(2);
  std::array<std::string, kBandCount> gains = AllGains("-0");
  gains[28] = "1", gains[29] = "2", gains[30] = "3", gains[31] = "4";
  EXPECT_EQ(rig.model.EqString(), DocumentedEqString(12, true, gains));
  EXPECT_EQ(rig.model.Band(0).position, 3) << "under the low cut, kept all the same";
  EXPECT_EQ(rig.model.RangeMode(), 1);
  EXPECT_EQ(rig.model.BandMaximum(), 6);
  EXPECT_EQ(rig.model.CurrentPreset(), 2);
  EXPECT_FALSE(rig.model.GlideRunning());
}

TEST(PresetLoadingTest, LoadsTheDocumentedPresetTwo) {
  PresetRig rig;
  rig.Store(2,
            "3:2:1:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:-1:-2:-3:-4:"
            "LowCut=0:Range=1:BandWidth=012:AudioGain=140");
  rig.Select(2);
  std::string expected = "equalizer=f=1:width_type=o:width=25:g=-5";
  const std::vector<std::string> top = {"1", "2", "3", "4"};
  for (int i = 3; i < kBandCount; ++i) {
    expected += ",equalizer=f=" + std::string(BandTable[i].frequency) +
                ":width_type=o:width=12:g=" + (i >= 28 ? top[i - 28] : std::string("-0"));
  }
  EXPECT_EQ(rig.model.EqString(), expected);
  EXPECT_EQ(rig.model.MasterGain(), 1.4);
  EXPECT_EQ(rig.model.CurrentPreset(), 2);
  EXPECT_EQ(rig.model.Band(0).position, 3);
  EXPECT_EQ(rig.model.BandMaximum(), 6);
  EXPECT_FALSE(rig.model.GlideRunning());
}

TEST(PresetLoadingTest, APresetNeverSavedReadsAsOne) {
  PresetRig rig;
  rig.Store(1, "4:4:4:LowCut=0:Range=0");
  rig.model.SetBandWidth(40);
  rig.model.SetGain(2);
  for (int i = 0; i < kBandCount; ++i) rig.model.MoveBand(i, i % 3 - 1);
  rig.Select(6);
  EXPECT_EQ(rig.model.Text(ViewText::kPresetStatus), "Preset Settings: 6");
  EXPECT_EQ(rig.model.RangeMode(), 1) << "\"+/- 6 db\"";
  EXPECT_EQ(rig.model.LowCutMode(), 1) << "\"Low Cut Off\"";
  EXPECT_EQ(rig.model.BandWidth(), 40);
  EXPECT_EQ(rig.model.GainPosition(), 2);
  EXPECT_EQ(rig.model.Band(0).position, 1);
  for (int i = 1; i < kBandCount; ++i) EXPECT_EQ(rig.model.Band(i).position, 0) << i;
  std::array<std::string, kBandCount> gains = AllGains("-0");
  gains[0] = "-1";
  EXPECT_EQ(rig.model.EqString(), DocumentedEqString(40, false, gains));
  EXPECT_FALSE(rig.model.GlideRunning());

  // A key with an empty value applies nothing but the read-out.
  rig.Store(3, "");
  rig.model.MoveBand(9, 4);
  const std::string before = rig.model.EqString();
  rig.Select(3);
  EXPECT_EQ(rig.model.EqString(), before);
  EXPECT_EQ(rig.model.Band(9).position, 4);
  EXPECT_EQ(rig.model.Text(ViewText::kValueStatus), "Selected Frequency Value:  0db");
  EXPECT_EQ(rig.model.CurrentPreset(), 3);
}

TEST(PresetLoadingTest, ALowCutLoadedWithoutARebuildAfterItWaitsForTheNext) {
  PresetRig rig;
  // The range resets the bands (a rebuild with the low cut still off), then the low cut goes
  // on, and nothing rebuilds after it.
  rig.Store(4, "range=1:lowcut=0");
  rig.model.MoveBand(6, 2);
  rig.Select(4);
  EXPECT_EQ(rig.model.LowCutMode(), 0);
  EXPECT_EQ(rig.model.Text(ViewText::kLowCutStatus), "Low Cut Filter: On");
  std::array<std::string, kBandCount> gains = AllGains("0");
  gains[6] = "-0";
  EXPECT_EQ(rig.model.EqString(), DocumentedEqString(1, false, gains));
  EXPECT_TRUE(rig.model.CurrentChain().lowCut);
  rig.model.MoveBand(6, 1);
  gains[6] = "-1";
  EXPECT_EQ(rig.model.EqString(), DocumentedEqString(1, true, gains));
}

TEST(PresetLoadingTest, TheGlideGoesOnOverAFreshlyLoadedPreset) {
  PresetRig rig;
  rig.Store(3, Bands("6") + "LowCut=1:Range=0:BandWidth=005:AudioGain=100");
  for (int i = 0; i < kBandCount; ++i) rig.model.MoveBand(i, -12);

  // "No Preset": the fallback, then the glide flattens every band.
  rig.Select(0);
  EXPECT_EQ(rig.model.Text(ViewText::kPresetStatus), "Preset Settings: 0");
  EXPECT_TRUE(rig.model.GlideRunning());
  EXPECT_EQ(rig.model.Band(0).position, 1);
  for (int tick = 0; tick < 5; ++tick) rig.model.GlideTick();
  EXPECT_EQ(rig.model.GlideTicks(), 5);

  // A preset chosen meanwhile starts the glide's count again and glides too.
  rig.Select(3);
  EXPECT_EQ(rig.model.GlideTicks(), 0);
  EXPECT_TRUE(rig.model.GlideRunning());
  EXPECT_EQ(rig.model.Band(17).position, 6);
  for (int tick = 1; tick <= 6; ++tick) rig.model.GlideTick();
  for (int i = 0; i < kBandCount; ++i) EXPECT_EQ(rig.model.Band(i).position, 0) << i;
  EXPECT_EQ(rig.model.EqString(), DocumentedEqString(5, false, AllGains("-0")));
  for (int tick = 7; tick <= 33; ++tick) rig.model.GlideTick();
  EXPECT_FALSE(rig.model.GlideRunning());
  EXPECT_EQ(rig.model.CurrentPreset(), 3);
}

}  // namespace
}  // namespace veq
