// --import: a curve file fitted into a preset, checked by what the saved preset then runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/cli_process.h"
#include "cli/graphic_eq_points.h"
#include "cli/response_rows.h"
#include "support/level_free_distance.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

std::string CurveFile(const std::string& name) {
  return test::ReadFileBytes(fs::path(VELTRANO_CURVES_FOLDER) / name);
}

// The GraphicEQ line of a curve file (after its comment lines).
std::string GraphicEqLineOf(const std::string& file) {
  const std::size_t start = file.find("GraphicEQ: ");
  return file.substr(start, file.find('\n', start) - start);
}

using test::Distance;

// The distance of the rows from the curve from 20 Hz to 16 kHz, the mean level aside.
Distance DistanceFrom(const std::vector<test::Row>& rows, const std::vector<test::Row>& curve) {
  std::vector<double> differences;
  for (const test::Row& row : rows) {
    if (row.hz >= 20 && row.hz <= 16000) {
      differences.push_back(row.db - test::GraphicEqDbAt(curve, row.hz));
    }
  }
  return test::LevelFreeDistance(differences);
}

TEST(CliImportTest, FitsTheCurveIntoThePresetAndKeepsTheOthers) {
  const test::CliFolders folders;
  const std::string before = test::ReadFileBytes(folders.presetFile());
  for (const char* name : {"open_back_GraphicEQ.txt", "iem_GraphicEQ.txt"}) {
    for (const int rate : {44100, 48000}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(rate));
      test::WriteFileBytes(folders.work / name, CurveFile(name));
      const test::CliRun run =
          test::RunCli({"--import", name, "--into", "5", "--rate", std::to_string(rate)},
                       folders.program, folders.work);
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, "");
      // "veltrano-eq: FILE fitted into preset 5 (bandwidth 1, gain 40%): RMS 0.17 dB, largest
      // 0.81 dB at 16000 Hz, from 20 Hz to 16 kHz at 44100 Hz"
      const std::regex said("veltrano-eq: " + std::string(name) +
                            " fitted into preset 5 \\(bandwidth [0-9]+, gain [0-9]+%\\): RMS "
                            "([0-9.]+) dB, largest ([0-9.]+) dB at [0-9]+ Hz, from 20 Hz to 16 "
                            "kHz at " +
                            std::to_string(rate) + " Hz\n");
      std::smatch figures;
      ASSERT_TRUE(std::regex_match(run.err, figures, said)) << run.err;
      EXPECT_LE(std::stod(figures[1]), 0.5);
      EXPECT_LE(std::stod(figures[2]), 1.5);

      // The saved preset runs the curve within the goal, as --response shows it.
      const std::vector<test::Row> rows =
          test::ResponseRows(5, rate, folders.program, folders.work);
      ASSERT_EQ(rows.size(), 200u);
      const Distance distance =
          DistanceFrom(rows, test::ReadGraphicEq(GraphicEqLineOf(CurveFile(name))));
      EXPECT_LE(distance.rms, 0.5);
      EXPECT_LE(distance.largest, 1.5);
      // The presets that were there are kept as they were.
      const std::string after = test::ReadFileBytes(folders.presetFile());
      EXPECT_EQ(after.rfind(before, 0), 0u) << after;
      EXPECT_NE(after.find("[Preset#5]\nFrequency="), std::string::npos) << after;
    }
  }
}

// What --export writes, --import reads: a preset the controls can reach comes back as it was,
// exactly from the configuration, within the sampling of the curve from a GraphicEQ line. The
// level may differ by part of a gain step, which is the gain's own.
TEST(CliImportTest, AnExportedPresetImportsAsItself) {
  const test::CliFolders folders;
  test::WriteFileBytes(folders.presetFile(),
                       test::ReadFileBytes(folders.presetFile()) +
                           "[Preset#4]\nFrequency=-6:-5:-3:-1:1:3:5:6:6:5:4:2:0:-2:-4:-5:-6:-6:-5:"
                           "-3:-1:1:3:5:6:6:5:3:1:-1:-3:-5:LowCut=1:Range=0:BandWidth=002:"
                           "AudioGain=60\n");
  const std::vector<test::Row> original =
      test::ResponseRows(4, 44100, folders.program, folders.work);
  for (const auto& [format, tolerance] : {std::pair{"apo", 0.1}, std::pair{"graphiceq", 0.3}}) {
    SCOPED_TRACE(format);
    const test::CliRun exported =
        test::RunCli({"--export", "4", "--format", format, "--out", "curve.txt", "--overwrite"},
                     folders.program, folders.work);
    ASSERT_EQ(exported.status, 0) << exported.err;
    const test::CliRun imported =
        test::RunCli({"--import", "curve.txt", "--into", "6"}, folders.program, folders.work);
    ASSERT_EQ(imported.status, 0) << imported.err;
    const std::vector<test::Row> copy = test::ResponseRows(6, 44100, folders.program, folders.work);
    ASSERT_EQ(copy.size(), original.size());
    std::vector<test::Row> originalCurve;
    for (const test::Row& row : original) {
      if (row.hz >= 20 && row.hz <= 16000) originalCurve.push_back(row);
    }
    const Distance distance = DistanceFrom(copy, originalCurve);
    EXPECT_LE(distance.largest, tolerance) << imported.err;
  }
}

TEST(CliImportTest, SkippedLinesAreNamed) {
  const test::CliFolders folders;
  test::WriteFileBytes(folders.work / "ParametricEQ.txt",
                       "Preamp: -6,2 dB\r\n"
                       "Filter 1: ON LSC Fc 105 Hz Gain 6,0 dB Q 0,70\r\n"
                       "Filter 2: OFF PK Fc 400 Hz Gain -1.5 dB Q 1.00\r\n"
                       "Filter 3: ON PK Fc 3000 Hz Gain 3 dB BW Oct 1.5\r\n"
                       "Filter 4: ON HP Fc 20 Hz\r\n");
  const test::CliRun run =
      test::RunCli({"--import", "ParametricEQ.txt", "--into", "2"}, folders.program, folders.work);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.rfind("veltrano-eq: ParametricEQ.txt: line 3: Filter 2 is OFF\n"
                          "veltrano-eq: ParametricEQ.txt: line 5: Filter 4 is HP (a high-pass): "
                          "only peaking and shelving filters are read\n"
                          "veltrano-eq: ParametricEQ.txt fitted into preset 2 ",
                          0),
            0u)
      << run.err;
}

TEST(CliImportTest, AFileThatIsNoCurveLeavesThePresetsAlone) {
  const test::CliFolders folders;
  const std::string before = test::ReadFileBytes(folders.presetFile());
  test::WriteFileBytes(folders.work / "bad.txt",
                       "Preamp: -6 dB\nFilter 1: ON PK Fc 1OO Hz Gain 1 dB Q 1\n");
  test::WriteFileBytes(folders.work / "empty.txt", "# nothing\n");
  test::WriteFileBytes(folders.work / "big.txt", std::string((1 << 20) + 1, '#'));
  fs::create_directory(folders.work / "folder");
  ASSERT_EQ(mkfifo((folders.work / "pipe").c_str(), 0600), 0);
  struct Case {
    std::string file;
    std::string said;
  } const cases[] = {
      {"bad.txt",
       "bad.txt: line 2 (Filter 1: ON PK Fc 1OO Hz Gain 1 dB Q 1): the frequency '1OO' is not a "
       "number"},
      {"empty.txt", "empty.txt: no filter and no GraphicEQ curve to fit"},
      {"missing.txt", "missing.txt: No such file or directory"},
      {"folder", "folder: is a folder"},
      {"pipe", "pipe: not a regular file"},
      {"big.txt", "big.txt: larger than 1 MiB, too large for a curve"},
  };
  for (const Case& c : cases) {
    const test::CliRun run =
        test::RunCli({"--import", c.file, "--into", "1"}, folders.program, folders.work);
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_EQ(run.out, "") << c.file;
    EXPECT_EQ(run.err, "veltrano-eq: " + c.said + "\n");
    EXPECT_EQ(test::ReadFileBytes(folders.presetFile()), before) << c.file;
  }
}

TEST(CliImportTest, APresetFileThatCannotBeWrittenIsSaid) {
  const test::CliFolders folders;
  test::WriteFileBytes(folders.work / "curve.txt", CurveFile("planar_GraphicEQ.txt"));
  const std::string before = test::ReadFileBytes(folders.presetFile());
  fs::permissions(folders.presetFile(), fs::perms(0444));
  // A read-only preset file in a writable program folder stays where it is.
  const test::CliRun run =
      test::RunCli({"--import", "curve.txt", "--into", "3"}, folders.program, folders.work);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "veltrano-eq: preset 3 not saved in " + folders.presetFile().string() +
                         ": read-only file\n");
  EXPECT_EQ(test::ReadFileBytes(folders.presetFile()), before);
}

}  // namespace
}  // namespace veq
