// Source and output files whose names a shell or a re-split command line would misread,
// rendered for real through the whole program.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "jobs/output_peak.h"
#include "reliability_support.h"
#include "support/audio_tools.h"
#include "support/result_texts.h"
#include "support/staged_files.h"
#include "ui/app_state.h"
#include "ui/form2.h"

namespace veq {
namespace {

struct HostileName {
  const char* label;  // the test's name
  const char* stem;   // the source is stem + ".wav", the output stem + " out.wav"
};

const HostileName kHostileNames[] = {
    {"Blanks", "  two  blanks "},
    {"DoubleQuotes", "say \"hi\" \""},
    {"SingleQuotes", "it's 'quoted"},
    {"CommandSubstitution", "$(touch pwned)"},
    {"Backquote", "`touch pwned`"},
    {"LeadingDash", "-y -i x"},
    {"Semicolon", "a; touch pwned;"},
    {"NonAscii", "Grüße ñ 日本語"},
    {"Newline", "first\nsecond"},
    {"AllTogether", "-a \"b\" 'c' $(touch pwned) `touch pwned`; touch pwned\n ü"},
};

void PrintTo(const HostileName& name, std::ostream* out) {
  *out << name.label;
}

class HostileNameTest : public test::AppTest, public ::testing::WithParamInterface<HostileName> {
 protected:
  test::TempDir logs_;
};

TEST_P(HostileNameTest, RendersForRealWithTheNameAsOneItem) {
  const std::string stem = GetParam().stem;
  const test::ToolRecorder recorder(program_.path(), logs_.path(), {"ffprobe", "ffmpeg"});
  // A stray shell would run "touch pwned" in the current folder.
  const test::CurrentFolder here(work_.path());

  const auto source = OpenGeneratedSource(stem + ".wav", 1);
  const std::string sourceBytes = test::ReadFileBytes(source);
  EXPECT_EQ(App().SourceShortPath, source.string());
  EXPECT_EQ(App().SourceDuration, "1");

  form().Slider1(20).setValue(-6);
  const auto output = work_ / (stem + " out.wav");
  AnswerDialogs({output.string()});
  form().Command1(3).click();
  ASSERT_TRUE(App().form2);
  ASSERT_TRUE(test::WaitFor(test::RenderEnded));
  EXPECT_TRUE(test::CompletedPeak(App().form2->Label1(2).text().toStdString()))
      << App().form2->Label1(2).text().toStdString();

  const std::optional<double> seconds = test::ProbeDurationSeconds(output);
  ASSERT_TRUE(seconds) << "the output is audio";
  EXPECT_NEAR(*seconds, 1.0, 0.05);
  EXPECT_EQ(test::ReadFileBytes(source), sourceBytes);

  // Nothing but the two files, wherever a misread name could have put something.
  EXPECT_EQ(test::FolderEntries(work_.path()),
            (std::set<std::string>{source.filename().string(), output.filename().string()}));
  EXPECT_EQ(test::FolderEntries(program_.path()), (std::set<std::string>{"ffmpeg", "ffprobe"}));

  const std::string folder = program_.path().string();
  const auto probes = recorder.Calls("ffprobe");
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_EQ(probes[0], (std::vector<std::string>{folder + "/ffprobe", "-hide_banner", "-stats",
                                                 "-i", test::DescriptorOf(source.string())}));
  // ffmpeg reads the source the program opened and writes an unnamed file in the output's
  // folder, both by descriptor; the output's name is given only to the finished file.
  const auto renders = recorder.Calls("ffmpeg");
  ASSERT_EQ(renders.size(), 1u);
  ASSERT_EQ(renders[0].size(), 17u);
  EXPECT_EQ(std::vector<std::string>(renders[0].begin(), renders[0].end() - 1),
            (std::vector<std::string>{
                folder + "/ffmpeg", "-y", "-i", test::DescriptorOf(source.string()), "-af",
                "volume=1," + App().state.EqString + "," + std::string(kOutputPeakFilter),
                "-filter_threads", "1",
                // The source's one audio stream, and its tags, whose format is the source's
                // already.
                "-map", "0:a:0", "-map_metadata", "0", "-map_metadata", "0:s:a:0", "-f", "wav"}));
  EXPECT_TRUE(test::IsUnnamedFileIn(renders[0].back(), work_.path())) << renders[0].back();
}

INSTANTIATE_TEST_SUITE_P(Names, HostileNameTest, ::testing::ValuesIn(kHostileNames),
                         [](const ::testing::TestParamInfo<HostileName>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
}  // namespace veq
