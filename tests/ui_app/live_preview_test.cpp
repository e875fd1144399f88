// The live preview in the real window: the player follows the sliders while it plays, a
// change of the chain's shape has a new player take over where the old one was, one
// preview plays at a time, and a player that fails at once is reported.
#include <signal.h>
#include <sys/stat.h>

#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>

#include "app_fixture.h"
#include "core/eq_string_builder.h"
#include "core/response_model.h"
#include "jobs/filter_item.h"
#include "jobs/player_address.h"
#include "support/audio_tools.h"
#include "support/process_census.h"
#include "support/test_player.h"
#include "ui/app_state.h"

namespace veq {
namespace {

constexpr int kRate = 44100;
constexpr int kBlock = kRate / 100;  // levels are read in blocks of 10 ms
// ffmpeg's sine source has amplitude 1/8: its RMS level is 20 log10(1/8/sqrt 2).
const double kSineDb = 20 * std::log10(0.125 / std::sqrt(2.0));
// How long after the position the test acted on the sound may turn: the position read is a
// status line old, the player takes the command with its next packet (46 ms of this mono
// source), and a loaded machine runs the window late.
constexpr double kLatency = 0.25;

class LivePreviewTest : public test::AppTest {
 protected:
  void OpenSine(double seconds) {
    const auto file = work_ / "sine.wav";
    test::GenerateAudio(file, seconds, "sine=frequency=1000", kRate);
    AnswerDialogs({file.string()});
    QTest::mouseClick(&form().Command1(0), Qt::LeftButton);
    ASSERT_EQ(App().SourceShortPath, file.string());
  }

  // The players the program runs now (not yet reaped zombies aside).
  static std::vector<int> Players() {
    std::vector<int> pids;
    for (const auto& child : test::ChildProcesses()) {
      if (child.command == "ffplay" && child.state != 'Z') pids.push_back(child.pid);
    }
    return pids;
  }

  // Ends the players as closing their window would; a player's whole process group goes,
  // so the stand-in's ffmpeg ends with it.
  static void EndPlayers() {
    for (int pid : Players()) kill(-pid, SIGTERM);
  }

  // The chain's gain at 1 kHz as the settings give it now.
  static double ModelDbAt1k() {
    const EqualizerState& state = App().state;
    return ResponseDb(ModelEqString(AssembleEqString(state), state.MasterGain), 1000, kRate);
  }

  void PressPreview() { QTest::mouseClick(&form().Command1(2), Qt::LeftButton); }
};

std::string ItemAfter(const std::vector<std::string>& items, const std::string& option) {
  for (std::size_t i = 0; i + 1 < items.size(); ++i) {
    if (items[i] == option) return items[i + 1];
  }
  return {};
}

TEST_F(LivePreviewTest, TheSoundFollowsBandBandwidthAndGainWhereTheyWereMoved) {
  test::TestPlayer player(program_.path(), work_ / "record");
  OpenSine(5);
  // A cut at 1.25K makes the bandwidth matter at 1 kHz.
  form().Slider1(19).setValue(12);

  // Each step: where the player was when the test moved the control, what the model says
  // the 1 kHz sine then gets, and how many commands went to the player.
  struct Step {
    double at;
    double modelDb;
    int commands;
  };
  std::vector<Step> steps;
  QTimer driver;
  driver.setInterval(5);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    LivePreview* link = form().PreviewLink();
    const std::optional<double> position = form().PreviewPosition();
    if (!link || !position) return;
    if (steps.empty()) steps.push_back({0, ModelDbAt1k(), link->CommandsSent()});
    if (steps.size() == 4 || *position < steps.back().at + 1.0) return;
    const int before = link->CommandsSent();
    switch (steps.size()) {
      case 1:  // band "1K" to +12 db: its slider's top
        QTest::keyClick(&form().Slider1(18), Qt::Key_Home);
        EXPECT_EQ(form().Slider1(18).value(), -12);
        break;
      case 2:  // bandwidth 1 to 6
        QTest::keyClick(&form().Slider3(), Qt::Key_PageUp);
        EXPECT_EQ(App().state.BandWidth, 6);
        break;
      case 3:  // gain 100% to 200%
        QTest::keyClick(&form().Slider2(), Qt::Key_PageUp);
        EXPECT_EQ(App().state.MasterGain, 2);
        break;
    }
    steps.push_back({*position, ModelDbAt1k(), link->CommandsSent() - before});
  });
  driver.start();
  PressPreview();  // the stand-in plays to the end of the source
  driver.stop();

  ASSERT_EQ(steps.size(), 4u);
  // One command per changed value: the band's gain, the width of all 32 bands, the volume.
  EXPECT_EQ(steps[1].commands, 1);
  EXPECT_EQ(steps[2].commands, 32);
  EXPECT_EQ(steps[3].commands, 1);
  const std::vector<test::TestPlayer::Run> runs = player.Runs();
  ASSERT_EQ(runs.size(), 1u) << "values change without a new player";
  const std::vector<double> levels = test::BlockLevelsDb(runs[0].sound, kBlock);
  const double end = levels.size() / 100.0;
  ASSERT_GT(end, 4.5);

  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k) + " at " + std::to_string(steps[k].at) + " s");
    const double expected = kSineDb + steps[k].modelDb;
    // Settled from a moment after the move until just before the next: not earlier.
    const double from = (k == 0 ? 0.1 : steps[k].at) + kLatency;
    const double to = k + 1 < steps.size() ? steps[k + 1].at - 0.03 : end - 0.05;
    for (int b = static_cast<int>(from * 100); b < static_cast<int>(to * 100); ++b) {
      ASSERT_NEAR(levels[b], expected, 1.0) << "at " << b / 100.0 << " s";
    }
    if (k == 0) continue;
    // The sound turns where the control was moved.
    const double previous = kSineDb + steps[k - 1].modelDb;
    int turn = static_cast<int>((steps[k].at - 0.3) * 100);
    while (turn < static_cast<int>(levels.size()) &&
           std::fabs(levels[turn] - expected) > std::fabs(levels[turn] - previous)) {
      ++turn;
    }
    EXPECT_GE(turn / 100.0, steps[k].at - 0.03);
    EXPECT_LE(turn / 100.0, steps[k].at + kLatency);
  }
}

TEST_F(LivePreviewTest, TheRealPlayerTakesTheLiveItemAndAnswersACommand) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  OpenSine(30);

  std::vector<std::string> items;
  std::string expectedItem;
  std::string folder;
  mode_t folderMode = 0;
  int sent = 0;
  std::string reply;
  QTimer driver;
  driver.setInterval(5);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    LivePreview* link = form().PreviewLink();
    if (!link || !form().PreviewPosition() || !reply.empty()) return;  // not playing yet
    if (sent == 0) {
      const std::vector<int> players = Players();
      ASSERT_EQ(players.size(), 1u);
      items = test::CommandLineOf(players[0]);
      folder = link->Address().Folder();
      struct stat info;
      if (stat(folder.c_str(), &info) == 0) folderMode = info.st_mode & 07777;
      expectedItem = AzmqFilter("ipc://" + folder + "/player") +
                     ",asetnsamples=n=256:p=0,volume=1," + App().state.EqString;
      QTest::keyClick(&form().Slider1(18), Qt::Key_Up);  // band "1K" one step up
      sent = link->CommandsSent();
      return;
    }
    link->ReadReplies();
    if (link->RepliesRead() < sent) return;
    reply = link->LastReply();
    EndPlayers();
  });
  driver.start();
  PressPreview();
  driver.stop();

  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[3], "-af");
  EXPECT_EQ(items[4], expectedItem);
  EXPECT_EQ(items[4].rfind("azmq=bind_address=ipc\\\\://", 0), 0u) << items[4];
  EXPECT_EQ(folderMode, 0700u) << "only the user can enter the address's folder";
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(reply, "0 Success");
  EXPECT_FALSE(std::filesystem::exists(folder)) << "the address goes with the player";
}

// A change of the chain's filters themselves, not only of their values: a new player takes
// over, once, where the old one was.
TEST_F(LivePreviewTest, AChangeOfTheChainsFiltersRestartsThePlayerOnceWhereItWas) {
  struct Case {
    const char* name;
    int lowCutOption;  // before the preview: 1 off
    int bandWidth;
    std::function<void()> change;
    std::string firstHas;   // in the first player's -af item
    std::string secondHas;  // in the second's, and not in the first's
    std::string secondLacks;
    std::string eqStringHas;
  };
  const Case cases[] = {
      {"low cut switched on", 1, 1,
       [this] { QTest::mouseClick(&form().Option3(0), Qt::LeftButton); },
       ",volume=1,equalizer=f=19:",
       ",volume=1,equalizer=f=1:width_type=o:width=25:g=-5,equalizer=f=31.5:", "equalizer=f=19:",
       "equalizer=f=19:"},
      // At 44.1 kHz the 20K band is left out of the item from bandwidth 208 on; the EQ string
      // keeps it.
      {"the 20K band left out", 1, 207,
       [this] { QTest::keyClick(&form().Slider3(), Qt::Key_Right); },
       ",equalizer=f=20000:width_type=o:width=207:g=-0",
       ",equalizer=f=16000:width_type=o:width=208:g=-0", "f=20000",
       ",equalizer=f=20000:width_type=o:width=208:g=-0"},
  };
  OpenSine(8);
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestPlayer player(program_.path(), work_ / ("record-" + std::to_string(round++)));
    QTest::mouseClick(&form().Option3(c.lowCutOption), Qt::LeftButton);
    form().Slider3().setValue(c.bandWidth);

    double changedAt = -1;
    bool ended = false;
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      const std::optional<double> position = form().PreviewPosition();
      if (!position || ended) return;
      if (changedAt < 0) {
        if (*position < 1.5) return;
        c.change();
        changedAt = *position;
        return;
      }
      // The new player has played a while: long enough for a second restart to show.
      if (player.RunCount() == 2 && *position > changedAt + 1.0) {
        ended = true;
        EndPlayers();
      }
    });
    driver.start();
    PressPreview();
    driver.stop();

    ASSERT_TRUE(ended);
    const std::vector<test::TestPlayer::Run> runs = player.Runs();
    ASSERT_EQ(runs.size(), 2u) << "one restart";
    EXPECT_EQ(ItemAfter(runs[0].items, "-ss"), "");
    const double start = std::stod(ItemAfter(runs[1].items, "-ss"));
    EXPECT_NEAR(start, changedAt, 0.5);
    const double played = runs[0].sound.size() / double(kRate);
    EXPECT_NEAR(start, played, 0.5) << "where the first player was when it ended";
    const std::string first = ItemAfter(runs[0].items, "-af");
    const std::string second = ItemAfter(runs[1].items, "-af");
    EXPECT_NE(first.find(c.firstHas), std::string::npos) << first;
    EXPECT_NE(second.find(c.secondHas), std::string::npos) << second;
    EXPECT_EQ(first.find(c.secondHas), std::string::npos) << first;
    EXPECT_EQ(second.find(c.secondLacks), std::string::npos) << second;
    EXPECT_NE(App().state.EqString.find(c.eqStringHas), std::string::npos)
        << "the EQ string stays as it is built: " << App().state.EqString;
  }
}

TEST_F(LivePreviewTest, PreviewPressedAgainEndsTheRunningPlayerFirst) {
  test::TestPlayer player(program_.path(), work_ / "record");
  OpenSine(8);

  std::size_t mostPlayers = 0;
  bool pressedAgain = false;
  bool ended = false;
  QTimer driver;
  driver.setInterval(2);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    mostPlayers = std::max(mostPlayers, Players().size());
    const std::optional<double> position = form().PreviewPosition();
    if (!position || *position < 0.5 || ended) return;
    if (!pressedAgain) {
      pressedAgain = true;
      // The second press runs its preview inside this timer's event pass; from another
      // timer, so this one goes on counting players meanwhile.
      QTimer::singleShot(0, [this] { PressPreview(); });
    } else if (player.RunCount() == 2) {
      ended = true;
      EndPlayers();
    }
  });
  driver.start();
  PressPreview();
  driver.stop();

  ASSERT_TRUE(ended);
  EXPECT_EQ(mostPlayers, 1u) << "never two players at once";
  const std::vector<test::TestPlayer::Run> runs = player.Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(ItemAfter(runs[1].items, "-ss"), "") << "a new preview starts at the beginning";
  EXPECT_TRUE(test::WaitFor([] { return test::ChildProcesses().empty(); }, 5000));
}

TEST_F(LivePreviewTest, APlayerThatCannotOpenAudioIsReportedWithItsLastLine) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  OpenSine(3);
  // What ffplay says when run alone in the same setting: its last line.
  const test::ToolResult alone =
      test::RunTool({"ffplay", "-i", App().SourceShortPath, "-af", "volume=1"});
  std::string lastLine;
  std::string_view rest = alone.output;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find_first_of("\r\n"), rest.size());
    if (rest.substr(0, end).find_first_not_of(' ') != std::string_view::npos) {
      lastLine = rest.substr(0, end);
    }
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  ASSERT_NE(alone.exit_code, 0);
  ASSERT_FALSE(lastLine.empty());

  PressPreview();  // the player ends at once
  const Label& label = form().Label7(7);
  EXPECT_TRUE(label.Caption().startsWith("Preview failed: ")) << label.Caption().toStdString();
  EXPECT_EQ(label.toolTip().toStdString(), lastLine);
  EXPECT_TRUE(test::WaitFor([] { return test::ChildProcesses().empty(); }, 5000));

  // The next band move shows its read-out again.
  QTest::keyClick(&form().Slider1(18), Qt::Key_Up);
  EXPECT_FALSE(label.Caption().startsWith("Preview failed")) << label.Caption().toStdString();
}

TEST_F(LivePreviewTest, WithoutAzmqThePreviewPlaysAsBeforeAndSaysSoOnce) {
  test::TestPlayer player(program_.path(), work_ / "record", test::TestPlayer::Azmq::kMissing);
  OpenSine(8);

  std::string notice;
  bool changed = false;
  bool ended = false;
  QTimer driver;
  driver.setInterval(5);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    const std::optional<double> position = form().PreviewPosition();
    if (!position || *position < 0.5 || ended) return;
    if (!changed) {
      changed = true;
      notice = form().Label7(7).Caption().toStdString();
      EXPECT_EQ(form().PreviewLink(), nullptr);
      QTest::keyClick(&form().Slider1(18), Qt::Key_Home);
      QTest::mouseClick(&form().Option3(0), Qt::LeftButton);
    } else if (*position > 1.5) {
      ended = true;
      EndPlayers();
    }
  });
  driver.start();
  PressPreview();
  driver.stop();

  ASSERT_TRUE(ended);
  EXPECT_EQ(notice, "Changes need a new preview");
  const std::vector<test::TestPlayer::Run> runs = player.Runs();
  ASSERT_EQ(runs.size(), 2u) << "the refused item, then the plain one; no restart on changes";
  EXPECT_EQ(ItemAfter(runs[0].items, "-af").rfind("azmq=", 0), 0u);
  EXPECT_EQ(ItemAfter(runs[1].items, "-af").rfind("volume=1,equalizer=f=19:", 0), 0u);

  // The next preview goes straight to the plain item and says nothing again.
  driver.disconnect();
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (form().PreviewPosition()) EndPlayers();
  });
  driver.start();
  PressPreview();
  driver.stop();
  ASSERT_EQ(player.RunCount(), 3);
  EXPECT_EQ(ItemAfter(player.Runs()[2].items, "-af").rfind("volume=1,", 0), 0u);
  EXPECT_NE(form().Label7(7).Caption().toStdString(), "Changes need a new preview");
}

}  // namespace
}  // namespace veq
