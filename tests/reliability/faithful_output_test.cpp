// Sources that hold less sound than they announce, or more than sound, saved from the window
// with real clicks: the Saving window says what the file holds, and the file holds sound only,
// with the source's cover picture where its format keeps one.
#include <gtest/gtest.h>

#include <QTest>
#include <regex>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "reliability_support.h"
#include "support/audio_tools.h"
#include "support/odd_sources.h"
#include "ui/app_state.h"
#include "ui/form2.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

enum class Made { kCutShortMp3, kJpegInMp3, kPngInFlac, kTwoAudioStreams };

struct Faithful {
  const char* label;
  Made source;
  const char* output;   // the name chosen in the save dialog
  const char* caption;  // the progress text at the end, as a pattern
  const char* tip;      // a part of the text's tip; null for none
  std::vector<test::StreamInfo> streams;
  const char* picture = nullptr;  // the picture the output holds, byte for byte
};

const Faithful kFaithful[] = {
    // An MP3 whose header announces 3 s, of which 59 % of the bytes are left.
    {"CutShort",
     Made::kCutShortMp3,
     "out.wav",
     R"(Rendered (\d\.\d\d) s of (\d\.\d\d) s, peak -\d+\.\d dBFS)",
     " rendered: the source is cut short",
     {{"audio", "pcm_s16le", false}}},
    {"CoverPictureToM4a",
     Made::kJpegInMp3,
     "out.m4a",
     R"(Progress: 100% Completed, peak -\d+\.\d dBFS)",
     nullptr,
     {{"audio", "aac", false}, {"video", "mjpeg", true}},
     "cover.jpg"},
    {"CoverPictureToFlac",
     Made::kJpegInMp3,
     "out.flac",
     R"(Progress: 100% Completed, peak -\d+\.\d dBFS)",
     nullptr,
     {{"audio", "flac", false}, {"video", "mjpeg", true}},
     "cover.jpg"},
    {"CoverPictureToOgg",
     Made::kPngInFlac,
     "out.ogg",
     R"(Completed, peak -\d+\.\d dBFS; cover picture left out)",
     "; cover picture left out",
     {{"audio", "vorbis", false}}},
    {"TwoAudioStreams",
     Made::kTwoAudioStreams,
     "out.wav",
     R"(Completed, peak -\d+\.\d dBFS; 1 of 2 audio streams rendered)",
     "; 1 of 2 audio streams rendered",
     {{"audio", "pcm_s16le", false}}},
};

void PrintTo(const Faithful& faithful, std::ostream* out) {
  *out << faithful.label;
}

std::string Hundredths(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", seconds);
  return text;
}

class FaithfulOutputTest : public test::AppTest, public ::testing::WithParamInterface<Faithful> {};

TEST_P(FaithfulOutputTest, TheSavingWindowSaysWhatTheFileHolds) {
  const Faithful& c = GetParam();
  fs::path source;
  switch (c.source) {
    case Made::kCutShortMp3:
      source = work_ / "cut.mp3";
      test::MakeCutShortMp3(source, 3, 0.59);
      break;
    case Made::kJpegInMp3:
    case Made::kPngInFlac: {
      const bool jpeg = c.source == Made::kJpegInMp3;
      test::MakePicture(work_ / (jpeg ? "cover.jpg" : "cover.png"));
      source = work_ / (jpeg ? "cover art.mp3" : "cover art.flac");
      test::MakeSourceWithPicture(source, work_ / (jpeg ? "cover.jpg" : "cover.png"));
      break;
    }
    case Made::kTwoAudioStreams:
      source = work_ / "two.mka";
      test::MakeTwoAudioStreams(source);
      break;
  }
  const std::string sourceBytes = test::ReadFileBytes(source);
  AnswerDialogs({source.string()});
  QTest::mouseClick(&form().Command1(0), Qt::LeftButton);  // "Open Source"
  ASSERT_TRUE(WaitForProbe());
  const fs::path output = work_ / c.output;
  AnswerDialogs({output.string()});
  QTest::mouseClick(&form().Command1(3), Qt::LeftButton);  // "Save As"
  ASSERT_TRUE(App().form2);
  ASSERT_TRUE(test::WaitFor(test::RenderEnded, 60000));

  const QLabel& progress = App().form2->Label1(2);
  const std::string caption = progress.text().toStdString();
  std::smatch match;
  EXPECT_TRUE(std::regex_match(caption, match, std::regex(c.caption))) << caption;
  const std::string tip = progress.toolTip().toStdString();
  if (c.tip) {
    EXPECT_EQ(tip.rfind("Completed: peak -", 0), 0u) << tip;
    EXPECT_NE(tip.find(c.tip), std::string::npos) << tip;
  } else {
    EXPECT_EQ(tip, "");
  }
  if (c.source == Made::kCutShortMp3 && match.size() == 3) {
    // How much was rendered of what the file announces.
    const double decoded = test::DecodedSeconds(source);
    const double announced = test::ProbeDurationSeconds(source).value_or(0);
    EXPECT_NEAR(decoded, 1.78, 0.1);
    EXPECT_NEAR(announced, 3.0, 0.1);
    EXPECT_EQ(match[1], Hundredths(decoded));
    EXPECT_EQ(match[2], Hundredths(announced));
    EXPECT_NE(tip.find(Hundredths(decoded) + " s of " + Hundredths(announced) + " s rendered"),
              std::string::npos)
        << tip;
    EXPECT_NEAR(test::DecodedSeconds(output), decoded, 0.01) << "all that is left is rendered";
  }

  EXPECT_EQ(test::ProbeStreams(output), c.streams) << "sound, and only a kept picture besides";
  if (c.picture) {
    EXPECT_EQ(test::PictureBytes(output), test::ReadFileBytes(work_ / c.picture));
  }
  EXPECT_EQ(test::ReadFileBytes(source), sourceBytes);
  EXPECT_TRUE(test::WaitFor([] { return test::ChildProcesses().empty(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Faithful, FaithfulOutputTest, ::testing::ValuesIn(kFaithful),
                         [](const ::testing::TestParamInfo<Faithful>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
}  // namespace veq
