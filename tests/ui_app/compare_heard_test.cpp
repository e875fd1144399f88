// The bypass, the loudness-matched compare and undo while the real ffplay plays, heard through
// SDL's disk audio driver: B takes a boosted tone down to the source's own level and back
// within the same player, L corrects the heard level by the model's loudness figure, and
// Ctrl+Z and Ctrl+Y take the boost back and again.
#include <QTest>
#include <functional>
#include <set>

#include "app_fixture.h"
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
constexpr int k1k = 18;          // the band at 1 kHz
constexpr double kSettle = 0.6;  // a change is heard well within this

// A key pressed while the preview plays, once the player has reached `at` seconds.
struct TimedKey {
  double at;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  // What the test looks at once the key has been handled: just before the next key, or the
  // end (with a screen reader's registry attached, a key reaches the window a little later).
  std::function<void()> after = {};
};

class CompareHeardTest : public test::AppTest {
 protected:
  // ffmpeg's tone is at an eighth of full scale: 12 db above it still fits. The 1K band goes
  // to its top, +12 db, with the key a user would press.
  void OpenBoostedTone(double seconds) {
    tone_ = work_ / "tone.wav";
    test::GenerateAudio(tone_, seconds, "sine=frequency=1000");
    AnswerDialogs({tone_.string()});
    QTest::mouseClick(&form().Command1(Form1::kOpenSource), Qt::LeftButton);
    ASSERT_TRUE(WaitForProbe());
    ASSERT_EQ(App().SourceProbe.audioStreams.size(), 1u);
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    QSlider& band = form().Slider1(k1k);
    band.setFocus();
    QTest::keyClick(&band, Qt::Key_Home);
    // With a screen reader's registry attached, the key reaches the window a little later.
    ASSERT_TRUE(test::WaitFor([&band] { return band.value() == -12; }, 5000));
    ASSERT_TRUE(test::WaitFor([this] { return form().History().UndoSteps() == 1; }, 5000));
    boostDb_ = ResponseDb(Chain(), 1000, kRate);
    ASSERT_GT(boostDb_, 10);
  }

  ChainModel Chain() { return form().Model().OutputChain(); }

  // Plays the preview, presses the keys at their places and ends the player at `endAt`.
  // Gives where each key was pressed, in the player's seconds.
  std::vector<double> PlayPressing(std::vector<TimedKey> keys, double endAt) {
    std::vector<double> pressedAt;
    // What the test looks at once a key has been handled: just before the next key, or the end.
    const auto lookAtLast = [&] {
      for (int pid : Players()) players_.insert(pid);
      if (!pressedAt.empty() && keys[pressedAt.size() - 1].after)
        keys[pressedAt.size() - 1].after();
    };
    // The player plays while the window goes on.
    QTest::mouseClick(&form().Command1(Form1::kPreviewAudio), Qt::LeftButton);
    bool ended = WaitForPlayedTo(0);
    eqStringPlayed_ = App().state.EqString;
    for (const TimedKey& key : keys) {
      ended = ended && WaitForPlayedTo(key.at);
      if (!ended) break;
      lookAtLast();
      pressedAt.push_back(form().PreviewPosition().value_or(0));
      QTest::keyClick(&form().Slider1(k1k), key.key, key.modifiers);
    }
    ended = ended && WaitForPlayedTo(endAt);
    if (ended) lookAtLast();
    for (int pid : Players()) test::EndProcessGroup(pid);
    EXPECT_TRUE(WaitForPreviewEnd(60000));
    EXPECT_TRUE(ended) << "the player did not play to " << endAt << " s";
    EXPECT_EQ(players_.size(), 1u) << "one player heard every key";
    return pressedAt;
  }

  // The heard level from `from` to `to` seconds of the player, against the source's.
  double HeardDb(double from, double to) {
    if (played_.empty()) {
      played_ = test::ReadHeard(heard_.File(), 1)[0];
      source_ = test::DecodeChannels(tone_, 1)[0];
      for (onset_ = 0; onset_ < played_.size() && std::fabs(played_[onset_]) < 0.005f;) ++onset_;
      EXPECT_LT(onset_, kRate / 2u) << "the heard sound starts late";
    }
    const double onset = onset_ / double(kRate);
    return test::LevelDb(played_, kRate, onset + from, onset + to) -
           test::LevelDb(source_, kRate, 0.3, 4.0);
  }

  static std::set<int> Players() {
    std::set<int> players;
    for (const auto& child : test::ChildProcesses()) {
      if (child.command == "ffplay" && child.state != 'Z') players.insert(child.pid);
    }
    return players;
  }

  test::HeardSound heard_{work_ / "heard"};
  fs::path tone_;
  double boostDb_ = 0;
  std::set<int> players_;
  std::string eqStringPlayed_;  // the EQ string as the preview built it

 private:
  std::vector<float> played_, source_;
  std::size_t onset_ = 0;
};

TEST_F(CompareHeardTest, BypassHearsTheSourceAndLevelMatchTheModelsCorrection) {
  ASSERT_NO_FATAL_FAILURE(OpenBoostedTone(6.5));
  const double correction = LevelMatchCorrectionDb(form().Model().CurrentToolItem(), kRate);
  std::string bypassedNote, matchedNote;
  const auto note = [this](std::string& into) {
    return [this, &into] { into = form().StatusNoteText(); };
  };
  const std::vector<double> at = PlayPressing({{1.3, Qt::Key_B, Qt::NoModifier, note(bypassedNote)},
                                               {2.6, Qt::Key_B},
                                               {3.9, Qt::Key_L, Qt::NoModifier, note(matchedNote)}},
                                              5.2);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_EQ(bypassedNote, kBypassedStatusText);
  EXPECT_EQ(matchedNote, LevelMatchedStatusText(correction));
  EXPECT_EQ(App().state.EqString, eqStringPlayed_) << "the settings' EQ string is untouched";
  EXPECT_EQ(form().Slider1(k1k).value(), -12);

  const double back = HeardDb(at[1] + kSettle, at[2] - 0.05);
  EXPECT_NEAR(HeardDb(0.3, at[0] - 0.05), boostDb_, 0.5) << "the boost as the model gives it";
  EXPECT_NEAR(HeardDb(at[0] + kSettle, at[1] - 0.05), 0, 0.5) << "B: the source as it is";
  EXPECT_NEAR(back, boostDb_, 0.5) << "B again: the settings";
  EXPECT_NEAR(HeardDb(at[2] + kSettle, 5.0) - back, correction, 0.5)
      << "L: the model's loudness correction";
}

TEST_F(CompareHeardTest, UndoAndRedoWhilePlayingAreHeardThroughTheSamePlayer) {
  ASSERT_NO_FATAL_FAILURE(OpenBoostedTone(5.0));
  int commandsBefore = -1, commandsAfter = -1;
  const auto commands = [this](int& into) {
    return
        [this, &into] { into = form().PreviewLink() ? form().PreviewLink()->CommandsSent() : -1; };
  };
  const std::vector<double> at =
      PlayPressing({{1.3, Qt::Key_Z, Qt::ControlModifier, commands(commandsBefore)},
                    {2.6, Qt::Key_Y, Qt::ControlModifier, commands(commandsAfter)}},
                   3.9);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_GE(commandsAfter - commandsBefore, 1) << "the undo and the redo as live commands";
  EXPECT_GE(commandsBefore, 1);
  EXPECT_EQ(form().Slider1(k1k).value(), -12);
  EXPECT_NEAR(HeardDb(0.3, at[0] - 0.05), boostDb_, 0.5);
  EXPECT_NEAR(HeardDb(at[0] + kSettle, at[1] - 0.05), 0, 0.5) << "the boost undone";
  EXPECT_NEAR(HeardDb(at[1] + kSettle, 3.7), boostDb_, 0.5) << "and redone";
}

}  // namespace
}  // namespace veq
