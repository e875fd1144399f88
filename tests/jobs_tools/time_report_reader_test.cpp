#include "jobs/time_report_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "jobs/output_readers.h"
#include "support/audio_tools.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

using Reports = std::vector<std::optional<std::string>>;

// What the reader yields for each chunk, in order; "" stands for the end of the output.
Reports ReadAll(const std::vector<std::string>& chunks) {
  TimeReportReader reader;
  Reports reports;
  for (const std::string& chunk : chunks) reports.push_back(reader.Read(chunk));
  return reports;
}

TEST(TimeReportReaderTest, ReadsEachReportWhenItsTimeHasArrived) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    Reports expected;
  };
  const Case cases[] = {
      {"whole reports",
       {"size= 1kB time=00:00:45.00 b", "size= 2kB time=00:01:23.45 b"},
       {"time=00:00:45", "time=00:01:23"}},
      {"split in the time", {"size= 2kB time=00:01:2", "3.45 bitrate="}, {{}, "time=00:01:23"}},
      {"split in the word", {"size= 2kB ti", "me=00:01:23.45"}, {{}, "time=00:01:23"}},
      {"split after one letter", {"size= 2kB t", "ime=00:01:23.45"}, {{}, "time=00:01:23"}},
      {"the latest of several",
       {"time=00:00:01.00 x\rtime=00:00:02.00 x\rtime=00:00:0"},
       {"time=00:00:02"}},
      {"any letter case", {"TIME=00:00:07.00"}, {"TIME=00:00:07"}},
      {"a word without a time", {"creation_time   : 2021-01-01"}, {"time   : 2021"}},
      {"none", {"frame=  1 fps=0.0", ""}, {{}, {}}},
      {"cut short by the end", {"time=00:0", ""}, {{}, "time=00:0"}},
      {"the word alone at the end", {"time", ""}, {{}, "time"}},
      {"done with what was read", {"time=00:00:03.00 ", "speed=1x", ""}, {"time=00:00:03", {}, {}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.chunks), c.expected) << c.name;
}

// ffmpeg's real output, cut into the runner's 256-byte reads at every offset: the bar never
// goes back and ends at the last report.
TEST(TimeReportReaderTest, RealRenderOutputCutAnywhereNeverGoesBack) {
  test::TempDir dir;
  const auto source = dir / "in.wav";
  test::GenerateAudio(source, 2);
  const test::ToolResult render = test::RunTool(
      {"ffmpeg", "-y", "-re", "-stats_period", "0.05", "-i", source.string(), "-af",
       "volume=1,equalizer=f=1000:width_type=o:width=1:g=3", (dir / "out.wav").string()});
  ASSERT_EQ(render.exit_code, 0) << render.output;
  const std::string& output = render.output;

  int reportsSeen = 0;
  for (std::size_t first = 1; first <= 256; ++first) {
    SCOPED_TRACE(first);
    TimeReportReader reader;
    int bar = 0;
    int reports = 0;
    std::size_t at = 0;
    for (std::size_t size = first; at < output.size(); at += size, size = 256) {
      const std::optional<std::string> report = reader.Read(output.substr(at, size));
      if (!report) continue;
      const std::optional<std::string> time = ReadTimeReport(*report);
      ASSERT_TRUE(time);
      const std::optional<int> seconds = ParseTimeOfDay(*time);
      ASSERT_TRUE(seconds) << *report;
      EXPECT_GE(*seconds, bar) << *report;
      bar = *seconds;
      ++reports;
    }
    EXPECT_EQ(reader.Read(""), std::nullopt);
    EXPECT_EQ(bar, 2);
    reportsSeen = std::max(reportsSeen, reports);
  }
  EXPECT_GE(reportsSeen, 5) << "the render reported its progress along the way";
}

}  // namespace
}  // namespace veq
