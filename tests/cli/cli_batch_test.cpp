// Batches on the command line: the peak each result line tells, --fail-on-clip, and --jobs.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/cli_process.h"
#include "support/audio_tools.h"
#include "support/process_census.h"
#include "support/result_texts.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

// Preset 4 raises 1 kHz by 6 dB and leaves the rest flat.
constexpr const char* kBoostPreset =
    "[Preset#4]\nFrequency=0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:-6:0:0:0:0:0:0:0:0:0:0:0:0:0:"
    "LowCut=1:Range=0:BandWidth=001:AudioGain=100\n";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// The decoded audio of a file, as a digest of its samples.
std::string DecodedDigest(const fs::path& file) {
  return test::RunTool({"ffmpeg", "-v", "error", "-nostdin", "-i", file.string(), "-f", "md5", "-"})
      .output;
}

class CliBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFileBytes(folders.presetFile(),
                         test::ReadFileBytes(folders.presetFile()) + kBoostPreset);
  }

  test::CliRun Run(std::vector<std::string> arguments) const {
    return test::RunCli(arguments, folders.program, folders.work);
  }

  const test::CliFolders folders;
};

TEST_F(CliBatchTest, EachResultLineTellsThePeakOfItsOutput) {
  test::GenerateAudio(folders.work / "quiet.wav", 2, "aevalsrc=0.1*sin(2*PI*1000*t)");
  test::GenerateAudio(folders.work / "hot.wav", 2, "aevalsrc=0.871*sin(2*PI*1000*t)");
  // A float source keeps its format, so its output holds the samples above full scale.
  const test::ToolResult made =
      test::RunTool({"ffmpeg", "-hide_banner", "-nostdin", "-y", "-f", "lavfi", "-i",
                     "aevalsrc=0.871*sin(2*PI*1000*t):s=44100", "-t", "2", "-c:a", "pcm_f32le",
                     (folders.work / "float.wav").string()});
  ASSERT_EQ(made.exit_code, 0) << made.output;
  fs::create_directories(folders.work / "out");
  const std::string filter = test::PresetFilter(4, folders.presetFile());
  ASSERT_NE(filter.find("equalizer=f=1000:width_type=o:width=1:g=6,"), std::string::npos);

  const test::CliRun run =
      Run({"--render", "4", "quiet.wav", "hot.wav", "float.wav", "--out", "out"});
  EXPECT_EQ(run.status, 0) << "a clipped file that was written is no failure: " << run.out;
  EXPECT_EQ(test::WithoutPeaks(run.out),
            "done: out/quiet.wav\ndone: out/hot.wav\ndone: out/float.wav\n")
      << run.out;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u);
  struct Case {
    const char* name;
    std::string line;
    bool clips;
    bool holdsThePeak;  // the output's samples show the measured peak
  } const cases[] = {{"quiet.wav", lines[0], false, true},
                     {"hot.wav", lines[1], true, false},  // 16 bits stop at full scale
                     {"float.wav", lines[2], true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<test::ReportedPeak> reported = test::ResultLinePeak(c.line);
    ASSERT_TRUE(reported) << c.line;
    const std::optional<double> written = test::PeakLevelDb(folders.work / "out" / c.name);
    const std::optional<double> filtered = test::PeakLevelDb(folders.work / c.name, filter);
    ASSERT_TRUE(written && filtered);
    EXPECT_EQ(reported->clipped, c.clips);
    EXPECT_EQ(*written >= 0, c.clips) << "the output reaches full scale";
    EXPECT_NEAR(reported->db, *filtered, 0.1);
    if (c.holdsThePeak) {
      EXPECT_NEAR(reported->db, *written, 0.1);
    } else {
      EXPECT_LT(*written, reported->db - 1);
    }
  }

  // --fail-on-clip turns a clipped output into status 1, and the file is still there.
  const test::CliRun strict = Run({"--render", "4", "quiet.wav", "hot.wav", "float.wav", "--out",
                                   "out", "--overwrite", "--fail-on-clip"});
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(strict.out, run.out);
  EXPECT_EQ(test::Listing(folders.work / "out"),
            (std::vector<std::string>{"float.wav", "hot.wav", "quiet.wav"}));
  const test::CliRun clean =
      Run({"--render", "4", "quiet.wav", "--out", "out", "--overwrite", "--fail-on-clip"});
  EXPECT_EQ(clean.status, 0) << clean.out;
}

TEST_F(CliBatchTest, FourAtOnceGiveTheAudioAndLinesOfOneAtATime) {
  // The first source is the longest, so with four at once it ends last.
  std::vector<std::string> arguments = {"--render", "1"};
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "s" + std::to_string(10 + i) + ".wav";
    test::GenerateAudio(folders.work / name, i == 0 ? 30 : i);
    names.push_back(name);
    arguments.push_back(name);
  }
  fs::create_directories(folders.work / "one");
  fs::create_directories(folders.work / "four");
  std::vector<std::string> one = arguments;
  one.insert(one.end(), {"--out", "one", "--jobs", "1"});
  std::vector<std::string> four = arguments;
  four.insert(four.end(), {"--jobs", "4", "--out", "four"});

  const test::CliRun first = Run(one);
  const test::CliRun second = Run(four);
  ASSERT_EQ(first.status, 0) << first.out;
  ASSERT_EQ(second.status, 0) << second.out;
  std::string expected;
  for (const std::string& name : names) expected += "done: one/" + name + "\n";
  EXPECT_EQ(test::WithoutPeaks(first.out), expected) << first.out;
  // The same lines in the same order, peaks included.
  EXPECT_EQ(std::regex_replace(second.out, std::regex("done: four/"), "done: one/"), first.out);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string digest = DecodedDigest(folders.work / "one" / name);
    EXPECT_EQ(digest.rfind("MD5=", 0), 0u) << digest;
    EXPECT_EQ(DecodedDigest(folders.work / "four" / name), digest);
  }
  EXPECT_EQ(test::Listing(folders.work / "four"), test::Listing(folders.work / "one"));
}

TEST_F(CliBatchTest, InterruptMidBatchStopsEveryRenderAndLeavesNoStagedFile) {
  test::GenerateAudio(folders.work / "long.wav", 300, "sine=frequency=440");
  std::vector<std::string> arguments = {"--render", "1"};
  for (int i = 0; i < 12; ++i) {
    const std::string name = "s" + std::to_string(10 + i) + ".wav";
    fs::create_hard_link(folders.work / "long.wav", folders.work / name);
    arguments.push_back(name);
  }
  arguments.insert(arguments.end(), {"--out", "out", "--jobs", "4"});
  fs::create_directories(folders.work / "out");

  // The batch line shows every running source with its progress.
  const std::regex running(R"(s\d\d\.wav \d+%)");
  const auto runningIn = [&running](const std::string& line) {
    return std::distance(std::sregex_iterator(line.begin(), line.end(), running),
                         std::sregex_iterator());
  };
  bool interrupted = false;
  long mostRunning = 0;
  const test::CliRun run = test::RunCliOnTerminal(
      arguments, folders.program, folders.work, [&](const std::string& shown, pid_t pid) {
        const std::string drawn = shown.substr(shown.rfind('\r') + 1);
        mostRunning = std::max(mostRunning, runningIn(drawn));
        if (!interrupted && drawn.find("0/12 done") != std::string::npos && runningIn(drawn) == 4) {
          interrupted = kill(pid, SIGINT) == 0;
        }
      });
  ASSERT_TRUE(interrupted) << run.out;
  EXPECT_EQ(run.status, 130);
  EXPECT_EQ(mostRunning, 4);

  // The final lines come in the order of the sources; the interrupted renders say so, and the
  // sources that never started have none.
  const std::regex result(R"((done: out/(s\d\d)\.wav \(peak [^)]*\)|failed: (s\d\d)\.wav: )"
                          R"(interrupted)\r\n)");
  std::vector<std::string> order;
  std::vector<std::string> written;
  int stopped = 0;
  for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), result);
       it != std::sregex_iterator(); ++it) {
    const bool done = (*it)[2].matched;
    order.push_back(done ? (*it)[2].str() : (*it)[3].str());
    if (done) written.push_back((*it)[2].str() + ".wav");
    stopped += done ? 0 : 1;
  }
  EXPECT_GE(stopped, 1) << run.out;
  EXPECT_LT(order.size(), 12u) << run.out;
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << run.out;
  EXPECT_EQ(std::adjacent_find(order.begin(), order.end()), order.end()) << run.out;
  EXPECT_EQ(test::Listing(folders.work / "out"), written)
      << "only finished outputs, nothing staged";
  EXPECT_TRUE(test::ProcessesMentioning(folders.root.path().string()).empty())
      << "no tool outlives the program";
}

}  // namespace
}  // namespace veq
