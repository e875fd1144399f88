// The bypass and the loudness-matched compare as the real ffplay plays them, heard through
// SDL's disk audio driver: B takes a boosted tone down to the source's own level and back
// within the same player, and L corrects the heard level by the model's loudness figure.
#include <QTest>
#include <QTimer>
#include <set>

#include "app_fixture.h"
#include "core/eq_string_builder.h"
#include "core/loudness_match.h"
#include "core/status_texts.h"
#include "support/audio_tools.h"
#include "support/heard_sound.h"
#include "support/process_census.h"
#include "ui/app_state.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr int k1k = 18;  // the band at 1 kHz
// Where each key is pressed, in the player's seconds, and where the test ends the player.
constexpr double kBypassAt = 1.3;
constexpr double kBypassEndAt = 2.6;
constexpr double kLevelMatchAt = 3.9;
constexpr double kEndAt = 5.2;
constexpr double kSettle = 0.6;  // a change is heard well within this

class CompareHeardTest : public test::AppTest {
 protected:
  static std::set<int> Players() {
    std::set<int> players;
    for (const auto& child : test::ChildProcesses()) {
      if (child.command == "ffplay" && child.state != 'Z') players.insert(child.pid);
    }
    return players;
  }
};

std::size_t Onset(const std::vector<float>& samples) {
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::fabs(samples[i]) > 0.005f) return i;
  }
  return samples.size();
}

TEST_F(CompareHeardTest, BypassHearsTheSourceAndLevelMatchTheModelsCorrection) {
  test::HeardSound heard(work_ / "heard");
  // ffmpeg's tone is at an eighth of full scale: 12 db above it still fits.
  const fs::path file = work_ / "tone.wav";
  test::GenerateAudio(file, 6.5, "sine=frequency=1000");
  AnswerDialogs({file.string()});
  QTest::mouseClick(&form().Command1(Form1::kOpenSource), Qt::LeftButton);
  ASSERT_EQ(App().SourceProbe.audioStreams.size(), 1u);
  form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));

  // The 1K band to its top, +12 db, with the key a user would press.
  Slider& band = form().Slider1(k1k);
  band.setFocus();
  QTest::keyClick(&band, Qt::Key_Home);
  ASSERT_EQ(band.value(), -12);
  const double boost =
      ResponseDb(ModelEqString(AssembleEqString(App().state), App().state.MasterGain), 1000, kRate);
  ASSERT_GT(boost, 10);
  const double correction = LevelMatchCorrectionDb(
      ModelEqString(AssembleEqString(App().state), App().state.MasterGain), kRate);

  double bypassedAt = -1, backAt = -1, matchedAt = -1;
  std::string bypassedNote, matchedNote;
  std::set<int> players;
  std::string eqString;  // as the preview built it
  bool ended = false;
  QTimer driver;
  driver.setInterval(5);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    const std::optional<double> position = form().PreviewPosition();
    if (!position || ended) return;
    for (int pid : Players()) players.insert(pid);
    if (eqString.empty()) eqString = App().state.EqString;
    if (bypassedAt < 0 && *position >= kBypassAt) {
      bypassedAt = *position;
      QTest::keyClick(&band, Qt::Key_B);
      bypassedNote = form().StatusNoteText();
    } else if (bypassedAt >= 0 && backAt < 0 && *position >= kBypassEndAt) {
      backAt = *position;
      QTest::keyClick(&band, Qt::Key_B);
    } else if (backAt >= 0 && matchedAt < 0 && *position >= kLevelMatchAt) {
      matchedAt = *position;
      QTest::keyClick(&band, Qt::Key_L);
      matchedNote = form().StatusNoteText();
    } else if (matchedAt >= 0 && *position >= kEndAt) {
      ended = true;
      for (int pid : Players()) test::EndProcessGroup(pid);
    }
  });
  driver.start();
  QTest::mouseClick(&form().Command1(Form1::kPreviewAudio), Qt::LeftButton);
  driver.stop();

  ASSERT_TRUE(ended) << "the player did not play to " << kEndAt << " s";
  EXPECT_EQ(players.size(), 1u) << "one player heard every switch";
  EXPECT_EQ(bypassedNote, kBypassedStatusText);
  EXPECT_EQ(matchedNote, LevelMatchedStatusText(correction));
  EXPECT_EQ(App().state.EqString, eqString) << "the settings' EQ string is untouched";
  EXPECT_EQ(band.value(), -12);

  const std::vector<std::vector<float>> played = test::ReadHeard(heard.File(), 1);
  const std::vector<std::vector<float>> original = test::DecodeChannels(file, 1);
  const double onset = Onset(played[0]) / double(kRate);
  ASSERT_LT(onset, 0.5) << "the heard sound starts late";
  const double source = test::LevelDb(original[0], kRate, 0.3, 6.0);
  const auto heardDb = [&](double from, double to) {
    return test::LevelDb(played[0], kRate, onset + from, onset + to) - source;
  };
  const double boosted = heardDb(0.3, bypassedAt - 0.05);
  const double bypassed = heardDb(bypassedAt + kSettle, backAt - 0.05);
  const double back = heardDb(backAt + kSettle, matchedAt - 0.05);
  const double matched = heardDb(matchedAt + kSettle, kEndAt - 0.2);
  EXPECT_NEAR(boosted, boost, 0.5) << "the boost as the model gives it";
  EXPECT_NEAR(bypassed, 0, 0.5) << "B: the source as it is";
  EXPECT_NEAR(back, boost, 0.5) << "B again: the settings";
  EXPECT_NEAR(matched - back, correction, 0.5) << "L: the model's loudness correction";
}

TEST_F(CompareHeardTest, UndoAndRedoWhilePlayingAreHeardThroughTheSamePlayer) {
  test::HeardSound heard(work_ / "heard");
  const fs::path file = work_ / "tone.wav";
  test::GenerateAudio(file, 5.0, "sine=frequency=1000");
  AnswerDialogs({file.string()});
  QTest::mouseClick(&form().Command1(Form1::kOpenSource), Qt::LeftButton);
  form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  Slider& band = form().Slider1(k1k);
  band.setFocus();
  QTest::keyClick(&band, Qt::Key_Home);
  ASSERT_TRUE(test::WaitFor([this] { return form().History().UndoSteps() == 1; }, 5000));
  const double boost =
      ResponseDb(ModelEqString(AssembleEqString(App().state), App().state.MasterGain), 1000, kRate);

  double undoneAt = -1, redoneAt = -1;
  int commandsBefore = -1, commandsAfter = -1;
  std::set<int> players;
  bool ended = false;
  QTimer driver;
  driver.setInterval(5);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    const std::optional<double> position = form().PreviewPosition();
    if (!position || ended) return;
    for (int pid : Players()) players.insert(pid);
    if (undoneAt < 0 && *position >= kBypassAt) {
      undoneAt = *position;
      commandsBefore = form().PreviewLink() ? form().PreviewLink()->CommandsSent() : -1;
      QTest::keyClick(&band, Qt::Key_Z, Qt::ControlModifier);
    } else if (undoneAt >= 0 && redoneAt < 0 && *position >= kBypassEndAt) {
      redoneAt = *position;
      QTest::keyClick(&band, Qt::Key_Y, Qt::ControlModifier);
      commandsAfter = form().PreviewLink() ? form().PreviewLink()->CommandsSent() : -1;
    } else if (redoneAt >= 0 && *position >= kLevelMatchAt) {
      ended = true;
      for (int pid : Players()) test::EndProcessGroup(pid);
    }
  });
  driver.start();
  QTest::mouseClick(&form().Command1(Form1::kPreviewAudio), Qt::LeftButton);
  driver.stop();

  ASSERT_TRUE(ended);
  EXPECT_EQ(players.size(), 1u) << "the undo went to the playing player";
  EXPECT_GE(commandsAfter - commandsBefore, 2) << "the undo and the redo as live commands";
  EXPECT_EQ(band.value(), -12);
  const std::vector<std::vector<float>> played = test::ReadHeard(heard.File(), 1);
  const std::vector<std::vector<float>> original = test::DecodeChannels(file, 1);
  const double onset = Onset(played[0]) / double(kRate);
  const double source = test::LevelDb(original[0], kRate, 0.3, 4.5);
  const auto heardDb = [&](double from, double to) {
    return test::LevelDb(played[0], kRate, onset + from, onset + to) - source;
  };
  EXPECT_NEAR(heardDb(0.3, undoneAt - 0.05), boost, 0.5);
  EXPECT_NEAR(heardDb(undoneAt + kSettle, redoneAt - 0.05), 0, 0.5) << "the boost undone";
  EXPECT_NEAR(heardDb(redoneAt + kSettle, kLevelMatchAt - 0.2), boost, 0.5) << "and redone";
}

}  // namespace
}  // namespace veq
