/*
 * Runs presets through an EqualizerModel and a real file: settings are moved, saved with
 * SavePreset, changed, and brought back with SelectPreset. Rig bundles the model, the file
 * location and a temporary folder; Snapshot and Take copy the settings so that two moments can be
 * compared. A preset has to be selected before saving, because the save goes to the current
 * preset. Other tests write the file's bytes themselves to cover hand-edited text, a file that
 * cannot be read or written, and a separate starting file.
 */
#include "presets/preset_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/eq_chain.h"
#include "core/equalizer_model.h"
#include "presets/preset_loading.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The equalizer as start-up leaves it, with the preset file in a fresh folder.
struct Rig {
  // Only the path is set, so startingFile stays empty and reads go to the path itself unless a
  // test fills it in.
  Rig() { location.path = (folder() / "AppPresets.ini").string(); }
  fs::path folder() const { return dir.path(); }
  fs::path file() const { return location.path; }

  // Moves the controls as a user would.
  void Set(int range, int lowCut, int bandWidth, int gain, const std::array<int, 32>& bands) {
    // The range comes first because changing it sets the bands back to 0 and decides how far they
    // may move. Bands moved before it would be lost.
    model.SelectRangeOption(range);
    model.SelectLowCutOption(lowCut);
    model.SetBandWidth(bandWidth);
    model.SetGain(gain);
    for (int i = 0; i < kBandCount; ++i) model.MoveBand(i, bands[i]);
  }
  // A click on preset option `number`, and on Save Preset.
  void Select(int number) { SelectPreset(model, location, number); }
  // The result is empty when "No Preset" is selected, as there is nothing to report. A save that
  // was tried and failed does return a result, with saved false and a reason.
  std::optional<PresetSaveResult> Save() const { return SavePreset(model, location); }
  // The gain text after "g=" of a band.
  std::string BandGain(int band) const {
    return GainText({band, model.BandWidth(), model.Band(band)});
  }

  test::TempDir dir;
  PresetFileLocation location;
  EqualizerModel model;
};

// Everything a preset covers.
struct Snapshot {
  std::array<BandSetting, kBandCount> bands{};
  int bandWidth = 0, gain = 0, rangeMode = 0, lowCutMode = 0;
  double masterGain = 0;
  std::string eqString;
  // The defaulted comparison covers each member, including the exact EQ string and gain, so a
  // setting added here is compared without further work.
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const Rig& rig) {
  Snapshot s;
  for (int i = 0; i < kBandCount; ++i) s.bands[i] = rig.model.Band(i);
  s.bandWidth = rig.model.BandWidth();
  s.gain = rig.model.GainPosition();
  s.rangeMode = rig.model.RangeMode();
  s.lowCutMode = rig.model.LowCutMode();
  s.masterGain = rig.model.MasterGain();
  s.eqString = rig.model.EqString();
  return s;
}

// Gives a repeating ramp from -limit to limit, so no band is clamped as long as the range allows
// that limit. Pattern(6, 4) starts at 4 % 13 - 6 = -2, reaches 6 at band 8 and starts again from
// -6 at band 9. The shift makes two patterns differ.
std::array<int, 32> Pattern(int limit, int shift) {
  std::array<int, 32> bands{};
  for (int i = 0; i < kBandCount; ++i) bands[i] = (i + shift) % (2 * limit + 1) - limit;
  return bands;
}

TEST(PresetStoreTest, SelectingASavedPresetBringsEverySettingBack) {
  Rig rig;
  rig.Select(3);
  rig.Set(1, 0, 77, -3, Pattern(6, 0));
  rig.Save();
  const Snapshot saved = Take(rig);
  // These checks make sure that the saved settings differ from the start-up ones; otherwise a
  // selection that restored nothing could still pass.
  ASSERT_EQ(saved.rangeMode, 1);
  ASSERT_EQ(saved.lowCutMode, 0);
  ASSERT_FALSE(saved.eqString.empty());

  // Each setting is moved away from its saved value, so the match below can only come from the
  // file.
  rig.Set(0, 1, 200, 9, Pattern(12, 5));
  ASSERT_NE(Take(rig), saved);
  rig.Select(3);
  EXPECT_EQ(Take(rig), saved);
  EXPECT_EQ(rig.model.CurrentPreset(), 3);
  EXPECT_EQ(rig.model.Text(ViewText::kPresetStatus), "Preset Settings: 3");
  // The text reads 0db although the last band of the preset is at 31 % 13 - 6 = -1: the value
  // shown is not left over from moving the bands.
  EXPECT_EQ(rig.model.Text(ViewText::kValueStatus), "Selected Frequency Value:  0db");
  EXPECT_FALSE(rig.model.GlideRunning());
}

TEST(PresetStoreTest, SavingTwiceWritesTheSameTextAndChangesNoSetting) {
  Rig rig;
  rig.Select(5);
  rig.Set(0, 1, 3, 7, Pattern(12, 2));
  const Snapshot before = Take(rig);
  rig.Save();
  const std::string first = test::ReadFileBytes(rig.file());
  EXPECT_EQ(Take(rig), before);
  rig.Save();
  // Equal bytes show that the second save replaces the section's value instead of adding another
  // one.
  EXPECT_EQ(test::ReadFileBytes(rig.file()), first);
  EXPECT_EQ(Take(rig), before);
  EXPECT_TRUE(first.starts_with("[Preset#5]\nFrequency=")) << first;
}

TEST(PresetStoreTest, PresetTwoIsStoredInTheDocumentedForm) {
  Rig rig;
  rig.Select(2);
  std::array<int, 32> bands{};
  bands[0] = 3, bands[1] = 2, bands[2] = 1;
  bands[28] = -1, bands[29] = -2, bands[30] = -3, bands[31] = -4;
  rig.Set(1, 0, 12, 7, bands);
  rig.Save();
  // Slider positions are stored as they stand, not with the inverted sign used in the chain. The
  // bandwidth is padded to three digits, and gain position 7 is written as 7 * 20 = 140.
  EXPECT_EQ(test::ReadFileBytes(rig.file()),
            "[Preset#2]\nFrequency=3:2:1:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:"
            "-1:-2:-3:-4:LowCut=0:Range=1:BandWidth=012:AudioGain=140\n");
}

TEST(PresetStoreTest, HandEditedValuesApplyWhatReadsAndKeepTheRest) {
  // Every case starts from range +/- 12 db, low cut off, bandwidth 40, gain 2 and every
  // band at 7.
  struct Case {
    const char* name;
    // A std::string and not a C string, because one case holds a zero byte in the middle, which
    // would end a C string early.
    std::string value;
    int range, lowCut, bandWidth, gain;
    std::vector<int> firstBands;  // bands 0.. as listed, the rest at restBands
    int restBands;
  };
  std::string longLine;
  while (longLine.size() < 10000) longLine += "5:";
  // After ten numbers the next field is "LowCut=1", which does not read as a number, so bands 10
  // to 31 keep their 7.
  const std::string tenBands = "1:2:3:4:5:6:7:8:9:10:LowCut=1:Range=0:BandWidth=040:AudioGain=40";
  // The bandwidth is read from exactly three characters: "12:" is not a number, so 40 stays, while
  // "2.5" reads and rounds to 2. Gain is divided by 20 and then limited: 9999 gives 500, cut to
  // 10, and -30 gives -1.5, rounded to -2. Where the expected range is 1 the bands do not stay at
  // 7, because the change from range 0 clears them. An empty value changes nothing, unlike a
  // preset that was never saved.
  const Case cases[] = {
      {"keywords in lower case", "range=1:lowcut=0", 1, 0, 40, 2, {}, 0},
      {"bandwidth without leading zeros",
       "Range=0:LowCut=1:BandWidth=12:AudioGain=100",
       0,
       1,
       40,
       5,
       {},
       7},
      {"lowest gain", "Range=0:LowCut=1:AudioGain=-200", 0, 1, 40, -10, {}, 7},
      {"only ten band fields", tenBands, 0, 1, 40, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 7},
      {"range digit 7", "Range=7:LowCut=1", 0, 1, 40, 2, {}, 7},
      {"empty value", "", 0, 1, 40, 2, {}, 7},
      // No keyword: range from character 6 (0xff: "+/- 6 db"), low cut from character 7
      // (ESC: off), no bandwidth, gain or band number.
      {"binary garbage", "\x01\xfe\x80\x00\x7f\xff\x1b\x02"s, 1, 1, 40, 2, {}, 0},
      // Read as its first 1023 characters: character 6 is ':' ("+/- 6 db"), character 7
      // is '5' (low cut kept), and 32 band fields of 5.
      {"10,000 characters", longLine, 1, 1, 40, 2, {}, 5},
      {"valid start of a 10,000-character line",
       "1:LowCut=0:Range=0:BandWidth=100:AudioGain=-100" + std::string(10000, 'x'),
       0,
       0,
       100,
       -5,
       {1},
       7},
      {"values beyond the limits",
       "99:-99:LowCut=1:Range=0:BandWidth=999:AudioGain=9999",
       0,
       1,
       254,
       10,
       {12, -12},
       7},
      {"halves", "2.5:-0.5:LowCut=1:Range=0:BandWidth=2.5:AudioGain=-30", 0, 1, 2, -2, {2, 0}, 7},
  };
  for (const auto& c : cases) {
    Rig rig;
    std::array<int, 32> sevens;
    sevens.fill(7);
    // Range 0 is needed for the sevens, as the other range stops at 6.
    rig.Set(0, 1, 40, 2, sevens);
    // The value is written straight into the file, past SavePreset, which would not produce most
    // of these texts. The CR at the line's end must not become part of the value.
    test::WriteFileBytes(rig.file(), "[Preset#4]\r\nFrequency=" + c.value + "\r\n");
    rig.Select(4);
    EXPECT_EQ(rig.model.RangeMode(), c.range) << c.name;
    EXPECT_EQ(rig.model.RangeMode(), c.range) << c.name;
    EXPECT_EQ(rig.model.LowCutMode(), c.lowCut) << c.name;
    EXPECT_EQ(rig.model.LowCutMode(), c.lowCut) << c.name;
    EXPECT_EQ(rig.model.BandWidth(), c.bandWidth) << c.name;
    EXPECT_EQ(rig.model.GainPosition(), c.gain) << c.name;
    EXPECT_DOUBLE_EQ(rig.model.MasterGain(), c.gain / 5.0) << c.name;
    for (int i = 0; i < kBandCount; ++i) {
      const int expected =
          i < static_cast<int>(c.firstBands.size()) ? c.firstBands[i] : c.restBands;
      // In the 10,000-character case the range changes as well and the bands still end at 5, so
      // the range has to be applied before the bands.
      EXPECT_EQ(rig.model.Band(i).position, expected) << c.name << ", band " << i;
    }
    // The bands' own handling ran: each gain text is its slider's position inverted.
    for (int i = 0; i < kBandCount; ++i) {
      const int v = rig.model.Band(i).position;
      std::string inverted = v > 0 ? "-" : "";
      // Position 12 gives "-12", -12 gives "12", and 0 gives "-0", since zero keeps the minus
      // sign.
      inverted += v == 0 ? "-0" : std::to_string(v > 0 ? v : -v);
      EXPECT_EQ(rig.BandGain(i), inverted) << c.name << ", band " << i;
    }
    EXPECT_EQ(rig.model.Text(ViewText::kValueStatus), "Selected Frequency Value:  0db") << c.name;
  }
}

TEST(PresetStoreTest, APresetNeverSavedReadsAsOne) {
  Rig rig;
  // Preset 1 is there with other values, so a lookup that took the wrong section would show up as
  // band 0 at 4.
  test::WriteFileBytes(rig.file(), "[Preset#1]\nFrequency=4:4:4:LowCut=0:Range=0\n");
  rig.Set(0, 1, 40, 2, Pattern(12, 3));
  rig.Select(6);
  EXPECT_EQ(rig.model.Text(ViewText::kPresetStatus), "Preset Settings: 6");
  // A missing preset is read as the text "1": too short to hold a range or low cut character,
  // which gives option 1 for both, and with a single band field of 1. Bandwidth and gain are
  // absent from it and stay as they were. The change of range clears the other bands.
  EXPECT_EQ(rig.model.RangeMode(), 1);
  EXPECT_EQ(rig.model.LowCutMode(), 1);
  EXPECT_EQ(rig.model.BandWidth(), 40);
  EXPECT_EQ(rig.model.GainPosition(), 2);
  EXPECT_EQ(rig.model.Band(0).position, 1);
  for (int i = 1; i < kBandCount; ++i) EXPECT_EQ(rig.model.Band(i).position, 0) << i;
  EXPECT_EQ(rig.BandGain(0), "-1");
  EXPECT_FALSE(rig.model.GlideRunning());
}

TEST(PresetStoreTest, NoPresetStartsTheGlideThatFlattensEveryBand) {
  Rig rig;
  rig.Select(2);
  rig.Set(1, 0, 9, 4, Pattern(6, 1));
  rig.Save();
  rig.model.StartGlide();
  for (int i = 0; i < 17; ++i) rig.model.GlideTick();
  // A glide already 17 ticks in makes the zero below meaningful: selecting "No Preset" starts the
  // count afresh instead of carrying on.
  ASSERT_EQ(rig.model.GlideTicks(), 17);
  rig.Select(0);
  EXPECT_EQ(rig.model.GlideTicks(), 0);
  EXPECT_EQ(rig.model.CurrentPreset(), 0);
  EXPECT_EQ(rig.model.Text(ViewText::kPresetStatus), "Preset Settings: 0");
  EXPECT_TRUE(rig.model.GlideRunning());
  EXPECT_EQ(rig.model.Band(0).position, 1) << "the fallback text moves band 0 to 1";
  EXPECT_EQ(rig.model.BandWidth(), 9);

  // The limit of 1000 ticks keeps a glide that never stops from hanging the test.
  int ticks = 0;
  while (rig.model.GlideRunning() && ticks < 1000) rig.model.GlideTick(), ++ticks;
  for (int i = 0; i < kBandCount; ++i) EXPECT_EQ(rig.model.Band(i).position, 0) << i;

  // Saving with "No Preset" selected writes nothing.
  const std::string file = test::ReadFileBytes(rig.file());
  EXPECT_FALSE(rig.Save()) << "no outcome to tell";
  EXPECT_EQ(test::ReadFileBytes(rig.file()), file);
  Rig fresh;
  EXPECT_FALSE(fresh.Save());
  EXPECT_FALSE(fs::exists(fresh.file()));
}

TEST(PresetStoreTest, UnwritableOrMissingFilesLeaveSettingsAndFileAlone) {
  const std::string stored =
      "[Preset#1]\nFrequency=2:2:2:LowCut=1:Range=0:BandWidth=033:AudioGain=60\n";
  // This is what Pattern(6, 4) with range 1, low cut 0, bandwidth 120 and gain -4 must produce; -4
  // * 20 is -80.
  const std::string saved =
      "[Preset#1]\nFrequency=-2:-1:0:1:2:3:4:5:6:-6:-5:-4:-3:-2:-1:0:1:2:3:4:5:6:-6:-5:-4:-3:-2:"
      "-1:0:1:2:3:LowCut=0:Range=1:BandWidth=120:AudioGain=-80\n";
  struct Case {
    const char* name;
    bool fileExists;
    fs::perms filePerms;
    fs::perms folderPerms;
    const char* reason;  // nothing: saved
  };
  const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write;
  const fs::perms ro = fs::perms::owner_read;
  const fs::perms lockedFolder = fs::perms::owner_read | fs::perms::owner_exec;
  const Case cases[] = {
      {"read-only file", true, ro, fs::perms::owner_all, "read-only file"},
      {"folder without write access, the file rewritten in place", true, rw, lockedFolder, nullptr},
      {"no file in a folder without write access", false, rw, lockedFolder, "read-only folder"},
  };
  for (const auto& c : cases) {
    Rig rig;
    // A subfolder is locked instead of the temporary folder itself.
    const fs::path folder = rig.folder() / "app";
    fs::create_directory(folder);
    rig.location.path = (folder / "AppPresets.ini").string();
    if (c.fileExists) {
      test::WriteFileBytes(rig.file(), stored);
      fs::permissions(rig.file(), c.filePerms);
    }
    // Locking comes after the file is written, because nothing can be created in the folder from
    // here on.
    fs::permissions(folder, c.folderPerms);

    rig.Select(1);
    if (c.fileExists) {
      EXPECT_EQ(rig.model.BandWidth(), 33) << c.name << ": the stored preset is read";
      EXPECT_EQ(rig.model.GainPosition(), 3) << c.name;
      EXPECT_EQ(rig.model.Band(2).position, 2) << c.name;
    } else {
      EXPECT_EQ(rig.model.RangeMode(), 1) << c.name << ": the fallback applies";
      EXPECT_EQ(rig.model.Band(0).position, 1) << c.name;
    }
    // The settings now differ from both the stored preset and the fallback, so a save that
    // reloaded or reset anything would be noticed in the snapshot.
    rig.Set(1, 0, 120, -4, Pattern(6, 4));
    const Snapshot before = Take(rig);
    const std::optional<PresetSaveResult> result = rig.Save();
    EXPECT_EQ(Take(rig), before) << c.name;
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result->saved, c.reason == nullptr) << c.name;
    EXPECT_EQ(result->reason, c.reason ? c.reason : "") << c.name;
    EXPECT_EQ(result->file, rig.location.path) << c.name;
    if (!c.fileExists) {
      EXPECT_FALSE(fs::exists(rig.file())) << c.name;
    } else {
      // A failed save must leave the old bytes whole, not cut short or half replaced.
      EXPECT_EQ(test::ReadFileBytes(rig.file()), c.reason ? stored : saved) << c.name;
    }
    // The folder is unlocked again so that its contents can be deleted.
    fs::permissions(folder, fs::perms::owner_all);
  }

  // With no file at all the fallback loads, and a save creates the file.
  Rig rig;
  rig.Set(0, 1, 40, 2, Pattern(12, 1));
  rig.Select(1);
  EXPECT_EQ(rig.model.RangeMode(), 1);
  EXPECT_EQ(rig.model.Band(0).position, 1);
  EXPECT_EQ(rig.model.BandWidth(), 40);
  EXPECT_FALSE(fs::exists(rig.file())) << "loading creates no file";
  const Snapshot before = Take(rig);
  rig.Save();
  EXPECT_EQ(Take(rig), before);
  EXPECT_TRUE(test::ReadFileBytes(rig.file()).starts_with("[Preset#1]\nFrequency=1:0:0:"));
}

TEST(PresetStoreTest, SavingKeepsTheRestOfAHandEditedFile) {
  Rig rig;
  const std::string head =
      "; presets kept by hand\r\n\r\n[Preset#1]\r\nFrequency=1:2:3\r\n\r\n"
      "[Display]\r\nTheme = dark\r\n";
  test::WriteFileBytes(rig.file(),
                       head + "[preset#3]\r\nfrequency = old\r\nNote=keep\r\n" + "; end\r\n");
  rig.model.ChoosePreset(3);
  // Each setting is given here, so the expected text does not depend on what preset 3 held before.
  rig.Set(0, 1, 1, 5, std::array<int, 32>{});
  rig.Save();
  // The section is found although its name is in lower case. The old key line goes and the new one
  // follows the section's last key, ahead of the trailing comment, with CR LF endings like the
  // rest of the file.
  EXPECT_EQ(test::ReadFileBytes(rig.file()),
            head +
                "[preset#3]\r\nNote=keep\r\nFrequency="
                "0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:"
                "LowCut=1:Range=0:BandWidth=001:AudioGain=100\r\n; end\r\n");
}

TEST(PresetStoreTest, TheStartingFileIsReadUntilThePresetFileIsSavedFromIt) {
  Rig rig;
  const fs::path starting = rig.folder() / "program" / "AppPresets.ini";
  fs::create_directories(starting.parent_path());
  const std::string shipped =
      "; shipped with the program\n[Preset#1]\nFrequency=4:LowCut=1:Range=0:BandWidth=033\n";
  test::WriteFileBytes(starting, shipped);
  // Neither config nor veltrano-eq exists yet, so the save has to create both folders on the way.
  rig.location.path = (rig.folder() / "config" / "veltrano-eq" / "AppPresets.ini").string();
  rig.location.startingFile = starting.string();

  rig.Select(1);
  EXPECT_EQ(rig.model.BandWidth(), 33) << "read from the starting file";
  EXPECT_EQ(rig.model.Band(0).position, 4);

  rig.Select(3);
  rig.Set(0, 1, 12, 5, std::array<int, 32>{});
  const std::optional<PresetSaveResult> result = rig.Save();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->saved) << result->reason;
  EXPECT_EQ(result->file, rig.location.path);
  // The new file begins with a full copy of the starting file. Without it preset 1 would
  // disappear, since the starting file is no longer read once something is at the path.
  EXPECT_EQ(test::ReadFileBytes(rig.file()),
            shipped +
                "[Preset#3]\nFrequency=0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:"
                "0:0:0:LowCut=1:Range=0:BandWidth=012:AudioGain=100\n");
  EXPECT_EQ(test::ReadFileBytes(starting), shipped) << "the starting file is not written";
  EXPECT_EQ(fs::status(rig.file().parent_path()).permissions(), fs::perms::owner_all)
      << "a new configuration folder is the user's alone";

  // From now on the saved file is read, whatever becomes of the starting one.
  test::WriteFileBytes(starting, "[Preset#1]\nFrequency=9:BandWidth=099\n");
  // Bandwidth was 12 and band 0 at 0 before this click, so 33 and 4 must come from the copied
  // preset; 99 and 9 would mean that the starting file was read.
  rig.Select(1);
  EXPECT_EQ(rig.model.BandWidth(), 33);
  EXPECT_EQ(rig.model.Band(0).position, 4);
}

TEST(PresetStoreTest, AFileThatCannotBeReadIsNeitherLoadedNorSavedOver) {
  const std::string stored = "[Preset#1]\nFrequency=5:LowCut=1:Range=0:BandWidth=033\n";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  // Each of these leaves something at the path that cannot be read as a file. The second could
  // still be written, but saving over it would lose presets that could not be read first. Opening
  // a FIFO for reading waits for a writer, so a plain open would hang the test.
  const Case cases[] = {
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "is a directory"},
      {"no read permission",
       [&](const fs::path& p) {
         test::WriteFileBytes(p, stored);
         fs::permissions(p, fs::perms::owner_write);
       },
       "permission denied"},
      {"a FIFO", [](const fs::path& p) { mkfifo(p.c_str(), 0644); }, "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    c.make(rig.file());
    rig.Set(0, 1, 40, 2, Pattern(12, 1));
    rig.Select(1);
    EXPECT_EQ(rig.model.RangeMode(), 1) << "the fallback, as for a missing file";
    EXPECT_EQ(rig.model.Band(0).position, 1);
    EXPECT_EQ(rig.model.BandWidth(), 40);

    const std::optional<PresetSaveResult> result = rig.Save();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->saved);
    EXPECT_EQ(result->reason, c.reason);
    EXPECT_EQ(result->file, rig.location.path);
    // This holds just for the case without read permission; the permission is granted now so that
    // the bytes can be compared.
    if (fs::is_regular_file(rig.file())) {
      fs::permissions(rig.file(), fs::perms::owner_read);
      EXPECT_EQ(test::ReadFileBytes(rig.file()), stored);
    }
    // One entry in the folder means that the refused save left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(rig.folder()), fs::directory_iterator()), 1);
  }
}

}  // namespace
}  // namespace veq
