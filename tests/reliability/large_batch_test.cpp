// A batch far larger than the descriptors a process may hold at once, asked to run all of it at
// the same time: every source is rendered, as with a few at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "cli/cli_process.h"
#include "reliability_support.h"
#include "support/audio_tools.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

constexpr int kSources = 1500;

TEST(LargeBatchTest, AThousandAtOnceUnderTheUsualDescriptorLimitRendersEverySource) {
  test::TempDir root;
  const fs::path program = root / "program";
  const fs::path work = root / "work";
  fs::create_directories(program);
  fs::create_directories(work / "in");
  fs::create_directories(work / "out");
  // Tiny sources and a preset that moves no band, so that the batch stays short: what is tried
  // is how many run at once.
  test::WriteFileBytes(program / "AppPresets.ini",
                       "[Preset#1]\nFrequency=0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:"
                       "0:0:0:0:0:0:0:LowCut=1:Range=0:BandWidth=001:AudioGain=80\n");
  test::GenerateAudio(work / "tone.wav", 0.05, "sine=frequency=1000", 8000);
  std::vector<std::string> arguments = {"--render", "1", "--out", "out", "--jobs", "1024"};
  for (int i = 0; i < kSources; ++i) {
    const std::string name = "in/s" + std::to_string(10000 + i) + ".wav";
    fs::copy_file(work / "tone.wav", work / name);
    arguments.push_back(name);
  }

  test::CliRunAs as;
  as.descriptorLimit = 1024;
  const test::CliRun run = test::RunCli(arguments, program, work, {}, as);
  EXPECT_EQ(run.status, 0) << run.err;
  int done = 0;
  std::istringstream lines(run.out);
  std::string firstOther;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("done: out/s", 0) == 0) {
      ++done;
    } else if (firstOther.empty()) {
      firstOther = line;
    }
  }
  EXPECT_EQ(done, kSources) << firstOther;
  EXPECT_EQ(static_cast<int>(test::FolderEntries(work / "out").size()), kSources);
  for (const int i : {0, kSources / 2, kSources - 1}) {
    const fs::path output = work / "out" / ("s" + std::to_string(10000 + i) + ".wav");
    EXPECT_NEAR(test::ProbeDurationSeconds(output).value_or(0), 0.05, 0.01) << output;
  }
  RecordProperty("sources", kSources);
}

}  // namespace
}  // namespace veq
