// The command line's results where nobody can read them, and its renders onto a full disk:
// nothing is reported done that is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/cli_process.h"
#include "reliability_support.h"
#include "support/audio_tools.h"
#include "support/restricted_folders.h"

namespace veq {
namespace {

namespace fs = std::filesystem;
using test::StandardOutput;

struct Unread {
  const char* label;
  std::vector<std::string> arguments;
  StandardOutput output;
  const char* error;  // the one line on standard error, after "veltrano-eq: "
  bool rendered;      // whether the render was made all the same
};

const Unread kUnread[] = {
    {"ResponseOnAFullDevice",
     {"--response", "1"},
     StandardOutput::kFullDevice,
     "cannot write the response to standard output: No space left on device",
     false},
    {"ResponseOnAClosedOutput",
     {"--response", "1"},
     StandardOutput::kClosed,
     "standard output is closed, so nothing could be reported",
     false},
    // The file is written; its result line is not, so the run has failed.
    {"RenderOnAFullDevice",
     {"--render", "1", "tone.wav", "--out", "out"},
     StandardOutput::kFullDevice,
     "cannot write the results to standard output: No space left on device",
     true},
    {"RenderOnAClosedOutput",
     {"--render", "1", "tone.wav", "--out", "out"},
     StandardOutput::kClosed,
     "standard output is closed, so nothing could be reported",
     false},
    {"VersionOnAFullDevice",
     {"--version"},
     StandardOutput::kFullDevice,
     "cannot write the version to standard output: No space left on device",
     false},
};

void PrintTo(const Unread& unread, std::ostream* out) {
  *out << unread.label;
}

class UnreadResultsTest : public ::testing::TestWithParam<Unread> {};

TEST_P(UnreadResultsTest, TheRunFailsWithOneLineOnStandardError) {
  const Unread& c = GetParam();
  const test::CliFolders folders;
  fs::create_directories(folders.work / "out");
  test::GenerateAudio(folders.work / "tone.wav", 1, "sine=frequency=440", 44100);
  const test::CliRun run = test::RunCli(c.arguments, folders.program, folders.work, {}, c.output);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, std::string("veltrano-eq: ") + c.error + "\n");
  EXPECT_EQ(test::FolderEntries(folders.work / "out"),
            c.rendered ? std::set<std::string>{"tone.wav"} : std::set<std::string>{});
  if (c.rendered) {
    EXPECT_NEAR(test::ProbeDurationSeconds(folders.work / "out" / "tone.wav").value_or(0), 1, 0.05);
  }
}

INSTANTIATE_TEST_SUITE_P(Output, UnreadResultsTest, ::testing::ValuesIn(kUnread),
                         [](const ::testing::TestParamInfo<Unread>& info) {
                           return std::string(info.param.label);
                         });

// The command line's render onto a disk that fills up says why, and leaves nothing there.
TEST(CliFullDiskTest, TheRenderFailsForWantOfSpaceAndLeavesNothing) {
  const test::CliFolders folders;
  test::GenerateAudio(folders.work / "tone.wav", 10, "sine=frequency=440", 44100);
  // 10 s of 16-bit stereo at 44.1 kHz is 1.7 MB, on a disk of 200 kB.
  const test::TinyDisk disk(folders.work / "disk", 200 * 1000);
  if (!disk.available()) GTEST_SKIP() << "a tiny disk needs root to mount a tmpfs";
  const test::CliRun run =
      test::RunCli({"--render", "1", "tone.wav", "--out", "disk"}, folders.program, folders.work);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "failed: tone.wav: No space left on device\n");
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(test::FolderEntries(disk.path()).empty()) << "no partial file is left";
}

}  // namespace
}  // namespace veq
