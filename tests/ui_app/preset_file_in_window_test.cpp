// The preset file as the window meets it: hand-edited, in the way, on a full or read-only
// disk, and in the configuration folder when the program's own folder is read-only; the
// command line reads the same file.
#include <QFontMetrics>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app_fixture.h"
#include "cli/cli_process.h"
#include "cli/response_table.h"
#include "core/response_model.h"
#include "presets/preset_value.h"
#include "presets/profile_file.h"
#include "support/restricted_folders.h"
#include "support/scoped_variable.h"
#include "support/temp_dir.h"
#include "ui/app_state.h"

namespace veq {
namespace {

namespace fs = std::filesystem;
using test::AppTest;

// Preset text unlike the fallback where it counts: both put band 0 at 1, but band 7 is 8 here and
// 0 in the fallback.
constexpr const char* kStored =
    "1:2:3:4:5:6:7:8:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:-6:"
    "LowCut=0:Range=0:BandWidth=024:AudioGain=40";

// Counts only the direct entries, so a count taken before a save and one taken after it show
// whether the save left an extra file behind. A missing folder makes the iterator throw.
int CountEntries(const fs::path& folder) {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
  return n;
}

// What the window's controls would store now.
std::string ValueOfTheControls(Form1& form) {
  // Bands come from the sliders, the modes, width and gain from the application state. Call it
  // after the last change to a control, since the result is a snapshot.
  PresetSettings settings;
  for (int i = 0; i < kBandCount; ++i) settings.bands[i] = form.Slider1(i).value();
  settings.lowCutMode = App().state.LowCutMode;
  settings.rangeMode = App().state.RangeMode;
  settings.bandWidth = App().state.BandWidth;
  settings.masterGain = App().state.MasterGain;
  return BuildPresetValue(settings);
}

void Click(QWidget& widget) {
  QTest::mouseClick(&widget, Qt::LeftButton);
}

// The status strip's read-out place shows `caption`, whole.
void ExpectNote(Form1& form, const std::string& caption) {
  // The text must match exactly, and its width in the label's own font must not exceed the label,
  // so a reason too long to be read whole fails too.
  const QLabel& label = form.Label7(7);
  EXPECT_EQ(label.text().toStdString(), caption);
  EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(label.text()), label.width())
      << "the note fits its place";
}

// Each case prepares the file, restarts the program, loads preset 3, changes one band and saves.
// The outcome is then checked in the note, the tooltip, the file's bytes and the number of entries
// in the folder.
TEST_F(AppTest, SavePresetSaysWhatBecameOfTheSaveAndNeverLosesTheFile) {
  struct Case {
    // The loop also compares this name to recognise the full-disk case, so a change to that text
    // must be made in both places.
    const char* name;
    // Prepares the program folder; what it returns keeps it so (a mount) during the case.
    std::function<std::shared_ptr<void>(const fs::path& folder, const fs::path& file)> make;
    bool storedLoads;         // selecting 3 loads kStored (else the fallback, as for no file)
    const char* reason;       // why Save Preset fails, or nothing when it saves
    bool secondName = false;  // the file has another name, which must see the save too
  };
  const std::string bom = "\xEF\xBB\xBF";
  // Lies in the work folder, so the entry counts of the program folder do not include it.
  const fs::path secondName = work_ / "presets under another name.ini";
  const Case cases[] = {
      {"no file yet", [](const fs::path&, const fs::path&) { return nullptr; }, false, nullptr},
      {"a byte-order mark",
       [&](const fs::path&, const fs::path& file) {
         // The mark stands directly before the section header, which must still be found. The
         // section after it shows that a save leaves what follows alone.
         test::WriteFileBytes(file, bom + "[Preset#3]\r\nFrequency=" + kStored + "\r\n[B]\r\n");
         return nullptr;
       },
       true, nullptr},
      {"lone CR line ends",
       [&](const fs::path&, const fs::path& file) {
         // Comments and another preset surround preset 3, with no line feed anywhere, so both
         // reading and replacing depend on CR alone ending a line.
         test::WriteFileBytes(file, std::string("; mine\r[Preset#1]\rFrequency=4\r[Preset#3]\r") +
                                        "Frequency=" + kStored + "\r; end\r");
         return nullptr;
       },
       true, nullptr},
      {"a folder in the file's place",
       [](const fs::path&, const fs::path& file) {
         // The folder is already there when the entries are counted, so a failed save must leave
         // that count unchanged.
         fs::create_directory(file);
         return nullptr;
       },
       false, "is a directory"},
      {"a read-only file",
       [](const fs::path&, const fs::path& file) {
         test::WriteFileBytes(file, std::string("[Preset#3]\nFrequency=") + kStored + "\n");
         // Only the file loses its write permission. The folder stays writable, so replacing the
         // file by a new one would still be possible, and the save must refuse that as well.
         fs::permissions(file, fs::perms::owner_read);
         return nullptr;
       },
       true, "read-only file"},
      {"a full disk",
       [](const fs::path& folder, const fs::path& file) -> std::shared_ptr<void> {
         // The order matters: the file is written after the mount so that it lies on the small
         // disk, and before Fill so that there is still room for it. The returned pointer keeps
         // the disk until the case ends. The lambda names its return type because its returns have
         // different types.
         auto disk = std::make_shared<test::TinyDisk>(folder, 64 * 1024);
         if (!disk->available()) return nullptr;
         test::WriteFileBytes(file, std::string("[Preset#3]\nFrequency=") + kStored + "\n");
         disk->Fill();
         return disk;
       },
       true, "disk full"},
      {"a second name (a hard link)",
       [&](const fs::path&, const fs::path& file) {
         test::WriteFileBytes(file, std::string("[Preset#3]\nFrequency=") + kStored + "\n");
         fs::create_hard_link(file, secondName);
         return nullptr;
       },
       true, nullptr, true},
  };
  const fs::path file = program_ / "AppPresets.ini";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Must live to the end of the loop body, as the restart, the save and the checks all need the
    // prepared folder.
    const std::shared_ptr<void> hold = c.make(program_.path(), file);
    // Null is the normal result of the other cases, so the name has to tell a failed mount apart.
    // Nothing was written before that return, so there is nothing to clean up.
    if (std::string(c.name) == "a full disk" && !hold) {
      ADD_FAILURE() << "a tiny disk needs root to mount a tmpfs";
      continue;
    }
    // Each case starts the program afresh, as a user would meet the file.
    TearDown();
    // The framework has already run SetUp once and will run TearDown at the end, so stopping first
    // and then starting keeps the calls paired.
    SetUp();
    ASSERT_EQ(App().state.PresetFilePath, file.string()) << "a writable program folder keeps it";
    OpenGeneratedSource("a.wav", 1);
    // Empty both for a missing file and for a folder in its place; the checks below use this to
    // know whether there are old bytes to compare.
    const std::string before = fs::is_regular_file(file) ? test::ReadFileBytes(file) : "";
    // Counted after the source is opened, so that only the save can change the number.
    const int entries = CountEntries(program_.path());

    // A load that did nothing would leave band 7 at -3, which is neither the stored 8 nor the
    // fallback's 0.
    for (int i = 0; i < kBandCount; ++i) form().Slider1(i).setValue(-3);
    Click(form().Option1(3));
    ASSERT_TRUE(form().Option1(3).isChecked());
    EXPECT_EQ(form().Label7(0).text(), "Preset Settings: 3");
    if (c.storedLoads) {
      EXPECT_EQ(App().state.BandWidth, 24) << "the stored preset is read";
      EXPECT_EQ(form().Slider1(7).value(), 8);
      EXPECT_EQ(form().Slider1(31).value(), -6);
    } else {
      EXPECT_EQ(App().state.RangeMode, 1) << "the fallback, as for a missing file";
      EXPECT_EQ(form().Slider1(0).value(), 1);
      EXPECT_EQ(form().Slider1(7).value(), 0);
    }
    // Band 10 is 0 in kStored, so the value to save differs from the one loaded and the save has
    // to change the file.
    form().Slider1(10).setValue(5);
    const std::string value = ValueOfTheControls(form());

    Click(form().Command1(7));
    if (c.reason == nullptr) {
      ExpectNote(form(), "Preset 3 saved");
      EXPECT_EQ(form().Label7(7).toolTip().toStdString(), "Saved in " + file.string());
      EXPECT_EQ(ReadProfileString("Preset#3", "Frequency", "", file.string()), value);
      if (!before.empty()) {
        std::string expected = before;
        // Only the value is exchanged in the old bytes. The mark, comments, line ends and other
        // sections must come out as they went in.
        expected.replace(expected.find(kStored), std::string(kStored).size(), value);
        EXPECT_EQ(test::ReadFileBytes(file), expected) << "every other byte is kept";
      }
      // A first save adds the preset file itself; a later one must add nothing, so a leftover
      // temporary file would show here.
      EXPECT_EQ(CountEntries(program_.path()), before.empty() ? entries + 1 : entries);
      if (c.secondName) {
        // A save that put a new file in place of the old one would leave the second name with the
        // old contents.
        EXPECT_TRUE(fs::equivalent(file, secondName)) << "the file keeps both its names";
        EXPECT_EQ(ReadProfileString("Preset#3", "Frequency", "", secondName.string()), value);
        fs::remove(secondName);
      }
    } else {
      ExpectNote(form(), std::string("Preset 3 not saved: ") + c.reason);
      EXPECT_NE(form().Label7(7).toolTip().toStdString().find(file.string()), std::string::npos);
      // In the folder case there are no bytes to compare; the entry count covers it.
      if (fs::is_regular_file(file)) {
        EXPECT_EQ(test::ReadFileBytes(file), before);
      }
      EXPECT_EQ(CountEntries(program_.path()), entries) << "nothing is left beside it";
    }

    // The note stands until the next change.
    form().Slider2().setValue(form().Slider2().value() + 1);
    EXPECT_EQ(form().Label7(7).text().toStdString().rfind("Selected Frequency Value:", 0), 0u);

    // Permissions come back before the removal, and the error code keeps a missing file from
    // throwing. The next case then starts without a preset file.
    std::error_code ignored;
    fs::permissions(file, fs::perms::owner_all, ignored);
    fs::remove_all(file, ignored);
  }
}

// The chain the window holds now, as the command line's --response prints it.
std::string ResponseOfTheWindow() {
  // The rate is fixed at 44100 and the text is compared whole with the command line's output, so
  // the two must agree in every digit.
  std::ostringstream csv;
  WriteResponseCsv(ModelEqString(App().state.EqString, App().state.MasterGain), 44100, csv);
  return csv.str();
}

TEST_F(AppTest, AReadOnlyProgramFolderKeepsThePresetsInTheConfigurationFolder) {
  const fs::path config = work_ / "config";
  // Set before the restart below, because the paths checked after it depend on this variable.
  const test::ScopedVariable configHome("XDG_CONFIG_HOME", config.c_str());
  const fs::path beside = program_ / "AppPresets.ini";
  const fs::path xdg = config / "veltrano-eq" / "AppPresets.ini";
  const std::string shipped = std::string("[Preset#1]\nFrequency=") + kStored + "\n";
  test::WriteFileBytes(beside, shipped);
  // The shipped file has to be written before this, while the folder still accepts writes.
  const test::ReadOnlyBind readOnly(program_.path());
  if (!readOnly.available()) GTEST_SKIP() << "a read-only mount needs root";
  // The program starts again in its now read-only folder.
  TearDown();
  SetUp();
  EXPECT_EQ(App().state.PresetFilePath, xdg.string());
  EXPECT_EQ(App().state.PresetStartingFile, beside.string());

  // Until the configuration file exists, the file beside the program is read, by the
  // window and the command line alike.
  Click(form().Option1(1));
  EXPECT_EQ(App().state.BandWidth, 24);
  test::CliRun run = test::RunCli({"--response", "1"}, program_.path(), work_.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, ResponseOfTheWindow());
  run = test::RunCli({"--response", "3"}, program_.path(), work_.path());
  EXPECT_EQ(run.status, 2);
  // The message names the file that was really read, not the configuration file, which does not
  // exist yet.
  EXPECT_EQ(run.err, "veltrano-eq: preset 3 is not saved in " + beside.string() + "\n");

  OpenGeneratedSource("a.wav", 1);
  Click(form().Option1(3));
  // Gives a repeating -2, -1, 0, 1, 2: band 4 is 2 and band 5 is -2 again, so shifted bands would
  // be noticed after the reload.
  for (int i = 0; i < kBandCount; ++i) form().Slider1(i).setValue(i % 5 - 2);
  Click(form().Command1(7));
  ExpectNote(form(), "Preset 3 saved");
  EXPECT_EQ(form().Label7(7).toolTip().toStdString(), "Saved in " + xdg.string());
  EXPECT_EQ(test::ReadFileBytes(beside), shipped) << "the read-only folder is untouched";
  const std::string saved = test::ReadFileBytes(xdg);
  // The first save copies the shipped text unchanged and adds preset 3 behind it.
  EXPECT_TRUE(saved.starts_with(shipped)) << "the file beside the program was the start";
  EXPECT_NE(saved.find("[Preset#3]\nFrequency=" + ValueOfTheControls(form()) + "\n"),
            std::string::npos);

  // A restarted window and the command line read the same preset from the same file.
  TearDown();
  SetUp();
  Click(form().Option1(3));
  for (int i = 0; i < kBandCount; ++i) EXPECT_EQ(form().Slider1(i).value(), i % 5 - 2) << i;
  run = test::RunCli({"--response", "3"}, program_.path(), work_.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, ResponseOfTheWindow());
  // Preset 1 was never saved from this window; it comes from the shipped text at the head of the
  // new file.
  run = test::RunCli({"--response", "1"}, program_.path(), work_.path());
  EXPECT_EQ(run.status, 0) << run.err << "the presets it started from came along";
}

}  // namespace
}  // namespace veq
