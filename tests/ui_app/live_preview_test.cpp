// The live preview in the real window, with the real ffplay heard through SDL's disk audio
// driver: the player follows the sliders while it plays, a change of the chain's shape has
// a new player take over where the old one was, one preview plays at a time, and a player
// that fails is reported. The tests' stand-in player (tests/support/test_player) stands in
// only for what the real one cannot be made to do: an FFmpeg without azmq, and a player
// that takes the item but never answers.
#include "jobs/live_preview.h"

#include <signal.h>
#include <sys/stat.h>

#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <set>

#include "app_fixture.h"
#include "core/response_model.h"
#include "jobs/player_address.h"
#include "support/audio_tools.h"
#include "support/heard_sound.h"
#include "support/process_census.h"
#include "support/state_eq_string.h"
#include "support/test_player.h"
#include "ui/app_state.h"

namespace veq {
namespace {

constexpr int kRate = 44100;
constexpr int kBlock = kRate / 100;  // levels are read in blocks of 10 ms
// The sine at a quarter of ffmpeg's amplitude of 1/8, so that 12 db up and the gain at 200%
// stay below full scale in the 16-bit sound the player hands on.
constexpr double kAmplitude = 0.125 * 0.25;
const double kSineDb = 20 * std::log10(kAmplitude / std::sqrt(2.0));
// The sine is a mono WAV as ffmpeg writes it, without a channel layout: the player's item
// names the layout, so that the band filters filter its channel.
const std::string kLayout = "aformat=channel_layouts=mono,";
// How long after the position the test acted on the sound may turn while the player starts:
// the position read is a status line old, the player takes the command as it filters the next
// packet, and what it filters is handed to the card a little later. How soon a change is
// heard is the preview benchmark's figure; on a loaded machine the status line read can be
// far older, so the test asks only that each change is heard after its move and before the
// next, at the model's level from shortly after it turns.
constexpr double kLatency = 0.3;
constexpr double kSettle = 0.1;

class LivePreviewTest : public test::AppTest {
 protected:
  std::filesystem::path OpenSine(double seconds) {
    const auto file = work_ / "sine.wav";
    const test::ToolResult made =
        test::RunTool({"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-f",
                       "lavfi", "-i", "sine=frequency=1000:sample_rate=" + std::to_string(kRate),
                       "-af", "volume=0.25", "-t", std::to_string(seconds), file.string()});
    EXPECT_EQ(made.exit_code, 0) << made.output;
    AnswerDialogs({file.string()});
    QTest::mouseClick(&form().Command1(0), Qt::LeftButton);
    EXPECT_TRUE(WaitForProbe());
    EXPECT_EQ(App().SourceShortPath, file.string());
    return file;
  }

  // The players the program runs now (not yet reaped zombies aside).
  static std::vector<int> Players() {
    std::vector<int> pids;
    for (const auto& child : test::ChildProcesses()) {
      if (child.command == "ffplay" && child.state != 'Z') pids.push_back(child.pid);
    }
    return pids;
  }

  // Ends the players as the desktop would end them; a player's whole process group goes, so
  // the stand-in's ffmpeg ends with it.
  static void EndPlayers() {
    for (int pid : Players()) test::EndProcessGroup(pid);
  }

  // The chain's gain at 1 kHz as the settings give it now.
  static double ModelDbAt1k() {
    const EqualizerState& state = App().state;
    return ResponseDb(ModelEqString(AssembleEqString(state), state.MasterGain), 1000, kRate);
  }

  // Presses Preview Audio; the player plays while the event loop goes on, until the preview
  // has ended.
  void PressPreview() {
    ClickPreview();
    EXPECT_TRUE(WaitForPreviewEnd(60000));
  }
  void ClickPreview() { QTest::mouseClick(&form().Command1(2), Qt::LeftButton); }
};

std::string ItemAfter(const std::vector<std::string>& items, const std::string& option) {
  for (std::size_t i = 0; i + 1 < items.size(); ++i) {
    if (items[i] == option) return items[i + 1];
  }
  return {};
}

// The level of each block of the heard sound from where the sound starts (the player may
// hand the card some silence first), so that block k is at k / 100 s of the source.
std::vector<double> HeardLevels(const std::filesystem::path& file) {
  const std::vector<float> sound = test::ReadHeard(file, 1).front();
  std::size_t onset = 0;
  while (onset < sound.size() && std::fabs(sound[onset]) < kAmplitude / 4) ++onset;
  return test::BlockLevelsDb(std::vector<float>(sound.begin() + onset, sound.end()), kBlock);
}

TEST_F(LivePreviewTest, TheSoundFollowsBandBandwidthAndGainWhereTheyWereMoved) {
  test::HeardSound heard(work_ / "heard");
  OpenSine(6);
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
  std::set<int> players;
  bool ended = false;
  QTimer driver;
  driver.setInterval(5);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    for (int pid : Players()) players.insert(pid);
    LivePreview* link = form().PreviewLink();
    const std::optional<double> position = form().PreviewPosition();
    if (!link || !position || ended) return;
    if (steps.empty()) steps.push_back({0, ModelDbAt1k(), link->CommandsSent()});
    if (*position < steps.back().at + 1.0) return;
    if (steps.size() == 4) {
      ended = true;
      EndPlayers();
      return;
    }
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
  PressPreview();
  driver.stop();

  ASSERT_TRUE(ended);
  ASSERT_EQ(steps.size(), 4u);
  // One command per changed value: the band's gain, the width of all 32 bands, the volume.
  EXPECT_EQ(steps[1].commands, 1);
  EXPECT_EQ(steps[2].commands, 32);
  EXPECT_EQ(steps[3].commands, 1);
  EXPECT_EQ(players.size(), 1u) << "values change without a new player";
  const std::vector<double> levels = HeardLevels(heard.File());
  const double end = steps.back().at + 0.9;
  ASSERT_GT(levels.size() / 100.0, end);

  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k) + " at " + std::to_string(steps[k].at) + " s");
    const double expected = kSineDb + steps[k].modelDb;
    const double to = k + 1 < steps.size() ? steps[k + 1].at - 0.03 : end;
    double from = 0.1 + kLatency;
    if (k > 0) {
      // The sound turns where the control was moved, and before the next move.
      const double previous = kSineDb + steps[k - 1].modelDb;
      int turn = static_cast<int>((steps[k].at - 0.3) * 100);
      while (turn < static_cast<int>(levels.size()) &&
             std::fabs(levels[turn] - expected) > std::fabs(levels[turn] - previous)) {
        ++turn;
      }
      EXPECT_GE(turn / 100.0, steps[k].at - 0.03);
      ASSERT_LT(turn / 100.0 + kSettle, to) << "not heard before the next move";
      from = turn / 100.0 + kSettle;
    }
    // Settled from a moment after the turn until just before the next move.
    for (int b = static_cast<int>(from * 100); b < static_cast<int>(to * 100); ++b) {
      ASSERT_NEAR(levels[b], expected, 0.5) << "at " << b / 100.0 << " s";
    }
  }
}

// ffplay sets its filters up twice as it starts, and the first set never plays: a change
// made then, before the player plays, is heard all the same.
TEST_F(LivePreviewTest, AChangeMadeAsThePlayerStartsIsHeard) {
  test::HeardSound heard(work_ / "heard");
  OpenSine(3);
  double modelDb = 0;
  bool changed = false;
  bool ended = false;
  QTimer driver;
  driver.setInterval(1);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    LivePreview* link = form().PreviewLink();
    const std::optional<double> position = form().PreviewPosition();
    if (!link || ended) return;
    if (!changed) {
      changed = true;
      EXPECT_FALSE(position) << "changed before the player plays";
      QTest::keyClick(&form().Slider1(18), Qt::Key_Home);
      modelDb = ModelDbAt1k();
    } else if (position && *position > 2.0) {
      ended = true;
      EndPlayers();
    }
  });
  driver.start();
  PressPreview();
  driver.stop();

  ASSERT_TRUE(ended);
  ASSERT_GT(modelDb, 10);
  const std::vector<double> levels = HeardLevels(heard.File());
  ASSERT_GT(levels.size(), 190u);
  for (int b = 60; b < 190; ++b) {
    ASSERT_NEAR(levels[b], kSineDb + modelDb, 0.5) << "at " << b / 100.0 << " s";
  }
}

TEST_F(LivePreviewTest, TheRealPlayerTakesTheLiveItemAndAnswersACommand) {
  test::HeardSound heard(work_ / "heard");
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
      expectedItem = AzmqFilter("ipc://" + folder + "/player") + ",asetnsamples=n=256:p=0," +
                     kLayout + "volume=1," + App().state.EqString;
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

  ASSERT_FALSE(items.empty());
  EXPECT_EQ(ItemAfter(items, "-filter_threads"), "1");
  EXPECT_EQ(ItemAfter(items, "-i"), App().SourceShortPath);
  EXPECT_EQ(items[items.size() - 2], "-af");
  EXPECT_EQ(items.back(), expectedItem);
  EXPECT_EQ(items.back().rfind("azmq=bind_address=ipc\\\\://", 0), 0u) << items.back();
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
    test::HeardSound heard(work_ / ("heard-" + std::to_string(round++)));
    QTest::mouseClick(&form().Option3(c.lowCutOption), Qt::LeftButton);
    form().Slider3().setValue(c.bandWidth);

    // The players in the order they started, with their items.
    std::vector<std::pair<int, std::vector<std::string>>> runs;
    double changedAt = -1;
    bool ended = false;
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      for (int pid : Players()) {
        if (runs.empty() || runs.back().first != pid)
          runs.emplace_back(pid, test::CommandLineOf(pid));
      }
      const std::optional<double> position = form().PreviewPosition();
      if (!position || ended) return;
      if (changedAt < 0) {
        if (*position < 1.5) return;
        heard.NextFile();  // the next player writes a file of its own
        c.change();
        changedAt = *position;
        return;
      }
      // The new player has played a while: long enough for a second restart to show.
      if (runs.size() == 2 && *position > changedAt + 1.0) {
        ended = true;
        EndPlayers();
      }
    });
    driver.start();
    PressPreview();
    driver.stop();

    ASSERT_TRUE(ended);
    ASSERT_EQ(runs.size(), 2u) << "one restart";
    EXPECT_EQ(ItemAfter(runs[0].second, "-ss"), "");
    const double start = std::stod(ItemAfter(runs[1].second, "-ss"));
    EXPECT_NEAR(start, changedAt, 0.5);
    const std::vector<double> firstLevels = HeardLevels(heard.File().parent_path() / "heard-0.raw");
    EXPECT_NEAR(start, firstLevels.size() / 100.0, 0.5)
        << "where the first player was when it ended";
    const std::string first = ItemAfter(runs[0].second, "-af");
    const std::string second = ItemAfter(runs[1].second, "-af");
    EXPECT_NE(first.find(c.firstHas), std::string::npos) << first;
    EXPECT_NE(second.find(c.secondHas), std::string::npos) << second;
    EXPECT_EQ(first.find(c.secondHas), std::string::npos) << first;
    EXPECT_EQ(second.find(c.secondLacks), std::string::npos) << second;
    EXPECT_NE(App().state.EqString.find(c.eqStringHas), std::string::npos)
        << "the EQ string stays as it is built: " << App().state.EqString;
    EXPECT_FALSE(HeardLevels(heard.File()).empty()) << "the new player plays";
  }
}

TEST_F(LivePreviewTest, PreviewPressedAgainEndsTheRunningPlayerFirst) {
  test::HeardSound heard(work_ / "heard");
  OpenSine(8);

  std::vector<std::pair<int, std::vector<std::string>>> runs;
  std::size_t mostPlayers = 0;
  bool pressedAgain = false;
  bool ended = false;
  QTimer driver;
  driver.setInterval(2);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    const std::vector<int> players = Players();
    mostPlayers = std::max(mostPlayers, players.size());
    for (int pid : players) {
      if (runs.empty() || runs.back().first != pid)
        runs.emplace_back(pid, test::CommandLineOf(pid));
    }
    const std::optional<double> position = form().PreviewPosition();
    if (!position || *position < 0.5 || ended) return;
    if (!pressedAgain) {
      pressedAgain = true;
      ClickPreview();
    } else if (runs.size() == 2) {
      ended = true;
      EndPlayers();
    }
  });
  driver.start();
  PressPreview();
  driver.stop();

  ASSERT_TRUE(ended);
  EXPECT_EQ(mostPlayers, 1u) << "never two players at once";
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(ItemAfter(runs[1].second, "-ss"), "") << "a new preview starts at the beginning";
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
  unsetenv("SDL_AUDIODRIVER");
  const QLabel& label = form().Label7(7);
  EXPECT_TRUE(label.text().startsWith("Preview failed: ")) << label.text().toStdString();
  EXPECT_EQ(label.toolTip().toStdString(), lastLine);
  EXPECT_TRUE(test::WaitFor([] { return test::ChildProcesses().empty(); }, 5000));

  // The next band move shows its read-out again.
  QTest::keyClick(&form().Slider1(18), Qt::Key_Up);
  EXPECT_FALSE(label.text().startsWith("Preview failed")) << label.text().toStdString();
}

// A player that dies while it plays is reported too; one asked to end from outside is not.
TEST_F(LivePreviewTest, APlayerThatFailsAfterItsFirstSecondIsReported) {
  struct Case {
    int signalNumber;
    std::string caption;  // empty: no failure shown
  };
  const Case cases[] = {
      {SIGKILL, "Preview failed: signal 9"},
      {SIGSEGV, "Preview failed: signal 11"},
      {SIGTERM, ""},
  };
  test::HeardSound heard(work_ / "heard");
  OpenSine(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signalNumber);
    QTest::keyClick(&form().Slider1(18), Qt::Key_Up);  // a change clears the last note
    std::string lastLine;
    bool signalled = false;
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      const std::optional<double> position = form().PreviewPosition();
      if (!position || *position < 1.5 || signalled) return;
      signalled = true;
      for (int pid : Players()) kill(pid, c.signalNumber);
    });
    driver.start();
    PressPreview();
    driver.stop();
    // SIGTERM's exit hangs now and then: the program's own stop would follow with SIGKILL.
    EndPlayers();
    ASSERT_TRUE(signalled);
    const QLabel& label = form().Label7(7);
    if (c.caption.empty()) {
      EXPECT_FALSE(label.text().startsWith("Preview failed")) << label.text().toStdString();
    } else {
      EXPECT_EQ(label.text().toStdString(), c.caption);
      EXPECT_FALSE(label.toolTip().isEmpty()) << "the player's last line";
    }
    ASSERT_TRUE(test::WaitFor([] { return test::ChildProcesses().empty(); }, 5000));
  }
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
      notice = form().Label7(7).text().toStdString();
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
  EXPECT_EQ(ItemAfter(runs[1].items, "-af").rfind(kLayout + "volume=1,equalizer=f=19:", 0), 0u);

  // The next preview goes straight to the plain item and says nothing again.
  driver.disconnect();
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (form().PreviewPosition()) EndPlayers();
  });
  driver.start();
  PressPreview();
  driver.stop();
  ASSERT_EQ(player.RunCount(), 3);
  EXPECT_EQ(ItemAfter(player.Runs()[2].items, "-af").rfind(kLayout + "volume=1,", 0), 0u);
  EXPECT_NE(form().Label7(7).text().toStdString(), "Changes need a new preview");
}

// A player that takes the live item but never answers a command (the stand-in's azmq filter
// listens elsewhere): within half a second it is restarted where it was with the chain the
// window shows, the status strip says so once, and from then on each change restarts it.
TEST_F(LivePreviewTest, APlayerThatDoesNotAnswerIsRestartedWithTheChainAndSaysSoOnce) {
  test::TestPlayer player(program_.path(), work_ / "record", test::TestPlayer::Azmq::kDeaf);
  OpenSine(10);

  std::vector<std::string> notes;
  double changedAt = -1;
  double secondChangeAt = -1;
  bool ended = false;
  QTimer driver;
  driver.setInterval(5);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    const std::string caption = form().Label7(7).text().toStdString();
    if (notes.empty() || notes.back() != caption) notes.push_back(caption);
    const std::optional<double> position = form().PreviewPosition();
    if (!position || ended) return;
    if (changedAt < 0) {
      if (*position < 1.0) return;
      QTest::keyClick(&form().Slider1(18), Qt::Key_Home);
      changedAt = *position;
    } else if (secondChangeAt < 0) {
      if (player.RunCount() < 2 || *position < changedAt + 1.0) return;
      QTest::keyClick(&form().Slider1(18), Qt::Key_End);
      secondChangeAt = *position;
    } else if (player.RunCount() == 3 && *position > secondChangeAt + 0.5) {
      ended = true;
      EndPlayers();
    }
  });
  driver.start();
  PressPreview();
  driver.stop();

  ASSERT_TRUE(ended);
  const std::vector<test::TestPlayer::Run> runs = player.Runs();
  ASSERT_EQ(runs.size(), 3u) << "the restart when no answer came, and one for the next change";
  EXPECT_EQ(ItemAfter(runs[0].items, "-af").rfind("azmq=", 0), 0u);
  // The first restart plays the band at its top, where the first player was.
  const std::string second = ItemAfter(runs[1].items, "-af");
  EXPECT_NE(second.find("equalizer=f=1000:width_type=o:width=1:g=12,"), std::string::npos)
      << second;
  EXPECT_EQ(second.rfind(kLayout + "volume=1,", 0), 0u) << "no live filters any more: " << second;
  const double start = std::stod(ItemAfter(runs[1].items, "-ss"));
  EXPECT_GE(start, changedAt);
  EXPECT_LE(start, changedAt + 1.0) << "the answer is awaited half a second";
  EXPECT_NE(ItemAfter(runs[2].items, "-af").find("equalizer=f=1000:width_type=o:width=1:g=-12,"),
            std::string::npos);
  EXPECT_EQ(std::count(notes.begin(), notes.end(), "Changes now restart the player"), 1)
      << "said once";
}

}  // namespace
}  // namespace veq
