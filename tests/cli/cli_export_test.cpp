// The exported settings, read back by the test's own reading of each format and run through
// the formulas those equalizers use, against what --response says the program runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/cli_process.h"
#include "cli/graphic_eq_points.h"
#include "cli/response_rows.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

// 4: the +/- 12 db range, low cut off, bandwidth 1, bands up and down, gain 80 %.
constexpr const char* kJaggedPreset =
    "-9:4:-6:2:8:-3:5:-12:7:-1:3:-4:6:-8:2:0:-5:9:-2:4:-7:12:-6:1:3:-10:8:-3:5:-4:11:-6:"
    "LowCut=1:Range=0:BandWidth=001:AudioGain=80";
// 5: the gain slider at 0, which silences everything.
constexpr const char* kSilentPreset =
    "0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:-3:"
    "LowCut=1:Range=0:BandWidth=002:AudioGain=0";

struct ExportFolders : test::CliFolders {
  ExportFolders() {
    test::WriteFileBytes(presetFile(), test::ReadFileBytes(presetFile()) +
                                           "[Preset#4]\nFrequency=" + kJaggedPreset +
                                           "\n[Preset#5]\nFrequency=" + kSilentPreset + "\n");
  }
};

double Db(std::complex<double> h) {
  return 20 * std::log10(std::abs(h));
}

// The Audio EQ Cookbook's peaking filter at frequency hz, its width given by alpha.
std::complex<double> Peaking(double f0, double gainDb, double alpha, double hz, double rate) {
  const double w0 = 2 * std::numbers::pi * f0 / rate;
  const double a = std::pow(10.0, gainDb / 40);
  const std::complex<double> z = std::polar(1.0, -2 * std::numbers::pi * hz / rate);
  const std::complex<double> numerator =
      (1 + alpha * a) - 2 * std::cos(w0) * z + (1 - alpha * a) * z * z;
  const std::complex<double> denominator =
      (1 + alpha / a) - 2 * std::cos(w0) * z + (1 - alpha / a) * z * z;
  return numerator / denominator;
}

// The cookbook's alpha of a width in octaves ("BW Oct") and of a Q.
double AlphaOfOctaves(double f0, double octaves, double rate) {
  const double w0 = 2 * std::numbers::pi * f0 / rate;
  return std::sin(w0) * std::sinh(std::log(2.0) / 2 * octaves * w0 / std::sin(w0));
}
double AlphaOfQ(double f0, double q, double rate) {
  return std::sin(2 * std::numbers::pi * f0 / rate) / (2 * q);
}

// An Equalizer APO configuration as Equalizer APO reads it: the preamp and the PK filters.
struct ApoFilter {
  double fc, gain, octaves;
};
struct ApoConfig {
  double preamp = 0;
  std::vector<ApoFilter> filters;
};

ApoConfig ReadApo(const std::string& text) {
  ApoConfig config;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "Preamp:") {
      std::string unit;
      words >> config.preamp >> unit;
      EXPECT_EQ(unit, "dB") << line;
      continue;
    }
    std::string number, on, type, fc, hz, gain, db, bw, oct;
    ApoFilter filter{};
    words >> number >> on >> type >> fc >> filter.fc >> hz >> gain >> filter.gain >> db >> bw >>
        oct >> filter.octaves;
    EXPECT_TRUE(word == "Filter" && on == "ON" && type == "PK" && fc == "Fc" && hz == "Hz" &&
                gain == "Gain" && db == "dB" && bw == "BW" && oct == "Oct" && words.eof())
        << line;
    EXPECT_EQ(number, std::to_string(config.filters.size() + 1) + ":") << line;
    config.filters.push_back(filter);
  }
  return config;
}

double ApoDb(const ApoConfig& config, double hz, double rate) {
  double db = config.preamp;
  for (const ApoFilter& f : config.filters) {
    db += Db(Peaking(f.fc, f.gain, AlphaOfOctaves(f.fc, f.octaves, rate), hz, rate));
  }
  return db;
}

struct Case {
  int preset;
  int rate;
};
// Shaped (low cut on, bandwidth 12), wide (its 20 kHz band left out at 44.1 kHz but not at
// 48 kHz), flat with a gain, and jagged at bandwidth 1.
constexpr Case kCases[] = {{1, 44100}, {1, 96000}, {2, 44100}, {2, 48000},
                           {3, 44100}, {4, 44100}, {4, 48000}};

test::CliRun Export(const ExportFolders& folders, const Case& c, const char* format) {
  return test::RunCli(
      {"--export", std::to_string(c.preset), "--format", format, "--rate", std::to_string(c.rate)},
      folders.program, folders.work);
}

TEST(CliExportTest, ApoConfigurationRunsAsTheProgramDoes) {
  const ExportFolders folders;
  for (const Case& c : kCases) {
    SCOPED_TRACE("preset " + std::to_string(c.preset) + " at " + std::to_string(c.rate));
    const test::CliRun run = Export(folders, c, "apo");
    ASSERT_EQ(run.status, 0) << run.err;
    const ApoConfig config = ReadApo(run.out);
    const std::vector<test::Row> rows =
        test::ResponseRows(c.preset, c.rate, folders.program, folders.work);
    ASSERT_EQ(rows.size(), 200u);
    for (const test::Row& row : rows) {
      EXPECT_NEAR(ApoDb(config, row.hz, c.rate), row.db, 0.1) << row.hz;
    }
    // The filters applied: the low cut as the 1 Hz filter it is; no band left out.
    if (c.preset == 1) {
      ASSERT_FALSE(config.filters.empty());
      EXPECT_EQ(config.filters[0].fc, 1);
      EXPECT_EQ(config.filters[0].gain, -5);
      EXPECT_EQ(config.filters[0].octaves, 25);
      EXPECT_EQ(config.filters.size(), 30u);
    }
    if (c.preset == 2) {
      EXPECT_EQ(config.filters.size(), c.rate == 44100 ? 31u : 32u);
      EXPECT_EQ(run.err, c.rate == 44100 ? "veltrano-eq: 20K band left out at 44100Hz\n" : "");
    }
  }
}

TEST(CliExportTest, GraphicEqLineFollowsTheProgramsCurve) {
  const ExportFolders folders;
  for (const Case& c : kCases) {
    SCOPED_TRACE("preset " + std::to_string(c.preset) + " at " + std::to_string(c.rate));
    const test::CliRun run = Export(folders, c, "graphiceq");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.back(), '\n');
    const std::vector<test::Row> points = test::ReadGraphicEq(run.out);
    ASSERT_EQ(points.size(), 127u);
    EXPECT_EQ(points.front().hz, 20);
    EXPECT_EQ(points.back().hz, 20000);
    for (std::size_t i = 1; i < points.size(); ++i) EXPECT_GT(points[i].hz, points[i - 1].hz);
    for (const test::Row& row :
         test::ResponseRows(c.preset, c.rate, folders.program, folders.work)) {
      if (row.hz < 20 || row.hz > 20000) continue;
      EXPECT_NEAR(test::GraphicEqDbAt(points, row.hz), row.db, 0.3) << row.hz;
    }
  }
}

TEST(CliExportTest, EasyEffectsPresetHoldsTheBandsAsBells) {
  const ExportFolders folders;
  for (const Case& c : kCases) {
    SCOPED_TRACE("preset " + std::to_string(c.preset) + " at " + std::to_string(c.rate));
    const test::CliRun run = Export(folders, c, "easyeffects");
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json preset = nlohmann::json::parse(run.out);
    const nlohmann::json& output = preset.at("output");
    EXPECT_EQ(output.at("plugins_order"), nlohmann::json::array({"equalizer#0"}));
    const nlohmann::json& equalizer = output.at("equalizer#0");
    const nlohmann::json& left = equalizer.at("left");
    EXPECT_EQ(equalizer.at("right"), left);
    EXPECT_EQ(equalizer.at("split-channels"), false);
    EXPECT_EQ(equalizer.at("mode"), "IIR");
    const std::size_t bands = equalizer.at("num-bands").get<std::size_t>();
    ASSERT_EQ(left.size(), bands);
    // Preset 3 moves no band: its EQ string is unbuilt and the tools get the volume alone.
    const std::size_t applied = c.preset == 1                      ? 30
                                : c.preset == 2 && c.rate == 44100 ? 31
                                : c.preset == 3                    ? 0
                                                                   : 32;
    EXPECT_EQ(bands, applied);
    const double inputGain = equalizer.at("input-gain").get<double>();
    EXPECT_EQ(equalizer.at("output-gain").get<double>(), 0);
    std::vector<test::Row> rows =
        test::ResponseRows(c.preset, c.rate, folders.program, folders.work);
    ASSERT_EQ(rows.size(), 200u);
    for (const test::Row& row : rows) {
      double db = inputGain;
      for (std::size_t i = 0; i < bands; ++i) {
        const nlohmann::json& band = left.at("band" + std::to_string(i));
        EXPECT_EQ(band.at("type"), "Bell");
        EXPECT_EQ(band.at("mode"), "APO (DR)");
        EXPECT_EQ(band.at("mute"), false);
        const double f0 = band.at("frequency").get<double>();
        db += Db(Peaking(f0, band.at("gain").get<double>(),
                         AlphaOfQ(f0, band.at("q").get<double>(), c.rate), row.hz, c.rate));
      }
      EXPECT_NEAR(db, row.db, 0.1) << row.hz;
    }
  }
}

TEST(CliExportTest, ASilentPresetOrOneNotSavedIsNotExported) {
  const ExportFolders folders;
  for (const char* format : {"apo", "graphiceq", "easyeffects"}) {
    const test::CliRun silent =
        test::RunCli({"--export", "5", "--format", format}, folders.program, folders.work);
    EXPECT_EQ(silent.status, 1) << format;
    EXPECT_EQ(silent.out, "") << format;
    EXPECT_EQ(silent.err,
              "veltrano-eq: preset 5 cannot be exported: its gain is 0, which silences it\n");
  }
  const test::CliRun unsaved =
      test::RunCli({"--export", "6", "--format", "apo"}, folders.program, folders.work);
  EXPECT_EQ(unsaved.status, 2);
  EXPECT_EQ(unsaved.out, "");
  EXPECT_EQ(unsaved.err,
            "veltrano-eq: preset 6 is not saved in " + folders.presetFile().string() + "\n");
}

// --out writes a new file, and replaces one that is there only with --overwrite, and never a
// read-only one or what is not a regular file.
TEST(CliExportTest, OutFileIsNewOrReplacedOnlyWhenAsked) {
  const ExportFolders folders;
  const std::string expected =
      test::RunCli({"--export", "4", "--format", "apo"}, folders.program, folders.work).out;
  ASSERT_NE(expected, "");
  auto exportTo = [&](const std::string& out, bool overwrite) {
    std::vector<std::string> arguments{"--export", "4", "--format", "apo", "--out", out};
    if (overwrite) arguments.push_back("--overwrite");
    return test::RunCli(arguments, folders.program, folders.work);
  };

  const fs::path file = folders.work / "preset 4.txt";
  const test::CliRun created = exportTo("preset 4.txt", false);
  EXPECT_EQ(created.status, 0) << created.err;
  EXPECT_EQ(created.out, "");
  EXPECT_EQ(created.err, "");
  EXPECT_EQ(test::ReadFileBytes(file), expected);

  test::WriteFileBytes(file, "the user's own text\n");
  fs::permissions(file, fs::perms(0640));
  const test::CliRun kept = exportTo("preset 4.txt", false);
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.err, "veltrano-eq: preset 4.txt exists (use --overwrite)\n");
  EXPECT_EQ(test::ReadFileBytes(file), "the user's own text\n");

  const test::CliRun replaced = exportTo("preset 4.txt", true);
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(test::ReadFileBytes(file), expected);
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));

  test::WriteFileBytes(file, "read-only\n");
  fs::permissions(file, fs::perms(0444));
  const test::CliRun readOnly = exportTo("preset 4.txt", true);
  EXPECT_EQ(readOnly.status, 1);
  EXPECT_EQ(readOnly.err, "veltrano-eq: preset 4.txt is read-only\n");
  EXPECT_EQ(test::ReadFileBytes(file), "read-only\n");

  fs::create_directory(folders.work / "folder");
  for (const bool overwrite : {false, true}) {
    const test::CliRun folder = exportTo("folder", overwrite);
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, "veltrano-eq: folder is a folder\n");
  }
  ASSERT_EQ(mkfifo((folders.work / "pipe").c_str(), 0600), 0);
  const test::CliRun pipe = exportTo("pipe", true);
  EXPECT_EQ(pipe.status, 1);
  EXPECT_EQ(pipe.err, "veltrano-eq: pipe is not a regular file\n");

  const test::CliRun missing = exportTo("no such folder/x.txt", false);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "veltrano-eq: no such folder/x.txt: No such file or directory\n");
  // Nothing but what was asked for is left in the folder.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folders.work)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder", "pipe", "preset 4.txt"}));
}

}  // namespace
}  // namespace veq
