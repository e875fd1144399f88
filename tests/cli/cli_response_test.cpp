#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/cli_process.h"
#include "cli/response_rows.h"
#include "core/equalizer_model.h"
#include "core/response_model.h"
#include "presets/preset_loading.h"

namespace veq {
namespace {

using test::ParseCsv;
using test::Row;

// The chain of preset `number` as selecting it in a fresh window gives it.
ChainModel SelectedChain(int number, const std::string& presetFile) {
  EqualizerModel model;
  SelectPreset(model, {presetFile}, number);
  return model.OutputChain();
}

TEST(CliResponseTest, CsvFollowsTheModelOfTheSelectedPreset) {
  const test::CliFolders folders;
  struct Case {
    int preset;
    int rate;
  } const cases[] = {{1, 44100}, {1, 48000}, {2, 48000}, {3, 44100}};
  for (const Case& c : cases) {
    SCOPED_TRACE("preset " + std::to_string(c.preset) + " at " + std::to_string(c.rate));
    std::vector<std::string> arguments{"--response", std::to_string(c.preset)};
    if (c.rate != 44100) arguments.insert(arguments.end(), {"--rate", std::to_string(c.rate)});
    const test::CliRun run = test::RunCli(arguments, folders.program, folders.work);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    std::string header;
    const std::vector<Row> rows = ParseCsv(run.out, header);
    EXPECT_EQ(header, "frequency_hz,gain_db");
    ASSERT_EQ(rows.size(), 200u);
    EXPECT_NEAR(rows.front().hz, 10, 1e-3);
    EXPECT_LT(rows.back().hz, c.rate / 2.0);
    EXPECT_GT(rows.back().hz, 0.99 * c.rate / 2);
    const ChainModel chain = SelectedChain(c.preset, folders.presetFile().string());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i > 0) {
        EXPECT_GT(rows[i].hz, rows[i - 1].hz);
      }
      EXPECT_NEAR(rows[i].db, ResponseDb(chain, rows[i].hz, c.rate), 2e-4) << rows[i].hz;
    }
  }
}

TEST(CliResponseTest, MasterGainAndBandsShowInTheCurve) {
  const test::CliFolders folders;
  std::string header;
  // Gain 60 % with flat bands: -4.44 dB everywhere.
  const std::vector<Row> flat =
      ParseCsv(test::RunCli({"--response", "3"}, folders.program, folders.work).out, header);
  ASSERT_EQ(flat.size(), 200u);
  for (const Row& row : flat) EXPECT_NEAR(row.db, 20 * std::log10(0.6), 1e-3) << row.hz;

  // Preset 1 lifts the top bands (slider -4 at 20 kHz is +4 dB) and has the 140 % gain.
  const std::vector<Row> shaped =
      ParseCsv(test::RunCli({"--response", "1"}, folders.program, folders.work).out, header);
  ASSERT_EQ(shaped.size(), 200u);
  EXPECT_GT(shaped.back().db, 20 * std::log10(1.4) + 3);
}

// Preset 2's bandwidth 208 is too wide for the 20 kHz band at 44.1 kHz: a render leaves that
// filter out, so the table is the response without it, and standard error says so. That is
// no error: the render runs fine.
TEST(CliResponseTest, FiltersLeftOutAtTheRateAreNamedAndNotCounted) {
  const test::CliFolders folders;
  const test::CliRun run = test::RunCli({"--response", "2"}, folders.program, folders.work);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "veltrano-eq: 20K band left out at 44100Hz\n");
  std::string header;
  const std::vector<Row> rows = ParseCsv(run.out, header);
  ASSERT_EQ(rows.size(), 200u);
  // The 20 kHz band is the preset's only boost (+3 dB): without it the chain is flat.
  for (const Row& row : rows) EXPECT_NEAR(row.db, 0, 1e-3) << row.hz;

  const test::CliRun higher =
      test::RunCli({"--response", "2", "--rate", "48000"}, folders.program, folders.work);
  EXPECT_EQ(higher.status, 0) << higher.err;
  EXPECT_EQ(higher.err, "");
  const std::vector<Row> shaped = ParseCsv(higher.out, header);
  ASSERT_EQ(shaped.size(), 200u);
  EXPECT_GT(shaped.back().db, 2.9) << "the same band runs at 48 kHz";

  // A band exactly at half the rate is left out at any bandwidth.
  const test::CliRun half =
      test::RunCli({"--response", "3", "--rate", "16000"}, folders.program, folders.work);
  EXPECT_EQ(half.status, 0);
  EXPECT_EQ(half.err, "") << "preset 3 moves no band: the tools get the volume alone";
  const test::CliRun shapedHalf =
      test::RunCli({"--response", "1", "--rate", "16000"}, folders.program, folders.work);
  EXPECT_EQ(shapedHalf.status, 0);
  EXPECT_EQ(shapedHalf.err, "veltrano-eq: 8K band left out at 16000Hz\n");
  const ChainModel chain = SelectedChain(1, folders.presetFile().string());
  const std::vector<Row> low = ParseCsv(shapedHalf.out, header);
  ASSERT_EQ(low.size(), 200u);
  for (const Row& row : low) {
    ASSERT_TRUE(std::isfinite(row.db)) << row.hz;
    EXPECT_NEAR(row.db, ResponseDb(chain, row.hz, 16000), 2e-4) << row.hz;
  }
}

TEST(CliResponseTest, PresetThatIsNotSavedIsRefused) {
  const test::CliFolders folders;
  const std::string file = folders.presetFile().string();
  const test::CliRun run = test::RunCli({"--response", "4"}, folders.program, folders.work);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "veltrano-eq: preset 4 is not saved in " + file + "\n");

  std::filesystem::remove(folders.presetFile());
  const test::CliRun noFile = test::RunCli({"--response", "1"}, folders.program, folders.work);
  EXPECT_EQ(noFile.status, 2);
  EXPECT_EQ(noFile.err, "veltrano-eq: preset 1 is not saved in " + file + "\n");
}

}  // namespace
}  // namespace veq
