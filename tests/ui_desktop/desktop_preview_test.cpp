// The window on an X server with a screen reader attached, driven with real X input
// (xdotool): the player's window covers none of the equalizer and gives the keyboard back,
// also after a restart, so keys move the sliders while it plays; the changes are heard, also
// after a seek in the player's window; and the option buttons are announced as what they are.
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "app_fixture.h"
#include "core/response_model.h"
#include "desktop_session.h"
#include "support/audio_tools.h"
#include "support/heard_sound.h"
#include "support/process_census.h"
#include "support/state_eq_string.h"
#include "ui/app_state.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;

// xdotool's answer, its trailing line end dropped.
std::string X(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::string out = test::RunTool(argv).output;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// A window's place on the screen: xdotool's WINDOW, X, Y, WIDTH and HEIGHT.
QRect WindowPlace(const std::string& window) {
  std::map<std::string, int> values;
  std::istringstream in(X({"getwindowgeometry", "--shell", window}));
  for (std::string line; std::getline(in, line);) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos)
      values[line.substr(0, equals)] = std::stoi(line.substr(equals + 1));
  }
  return QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
}

class DesktopTest : public test::AppTest {
 protected:
  void SetUp() override {
    test::AppTest::SetUp();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
  }

  std::string MainWindow() { return std::to_string(form().winId()); }

  static std::vector<int> Players() {
    std::vector<int> pids;
    for (const auto& child : test::ChildProcesses()) {
      if (child.command == "ffplay" && child.state != 'Z') pids.push_back(child.pid);
    }
    return pids;
  }

  static double ModelDbAt1k() {
    const EqualizerState& state = App().state;
    return ResponseDb(ModelEqString(AssembleEqString(state), state.MasterGain), 1000, kRate);
  }
};

TEST_F(DesktopTest, OptionButtonsAreAnnouncedAsRadioButtons) {
  const std::vector<std::string> roles = test::TheSession().Roles("Veltrano Graphic Equalizer");
  ASSERT_GT(roles.size(), 20u) << "the client read the window";
  const auto announced = [&](const std::string& name) {
    for (const std::string& line : roles) {
      const std::size_t tab = line.find('\t');
      if (tab != std::string::npos && line.substr(tab + 1) == name) return line.substr(0, tab);
    }
    return std::string("(not found)");
  };
  for (const char* option : {"No Preset", "1", "2", "3", "4", "5", "6", "+/- 12 db", "+/- 6 db",
                             "Low Cut On", "Low Cut Off"}) {
    EXPECT_EQ(announced(option), "radio button") << option;
  }
  EXPECT_EQ(announced("Indicator bars"), "check box");

  // And they still behave as groups: one choice each, a click selects it.
  QTest::mouseClick(&form().Option2(1), Qt::LeftButton);
  EXPECT_TRUE(form().Option2(1).isChecked());
  EXPECT_FALSE(form().Option2(0).isChecked());
  EXPECT_TRUE(form().Option3(1).isChecked()) << "another group keeps its choice";
  QTest::mouseClick(&form().Option2(1), Qt::LeftButton);
  EXPECT_TRUE(form().Option2(1).isChecked()) << "the chosen one stays chosen";
}

TEST_F(DesktopTest, ThePlayerLeavesTheEqualizerFreeAndTheKeysToItsSliders) {
  test::HeardSound heard(work_ / "heard");
  const fs::path source = work_ / "tone.wav";
  ASSERT_EQ(test::RunTool({"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-f",
                           "lavfi", "-i", "sine=frequency=1000:sample_rate=44100", "-ac", "2", "-t",
                           "30", source.string()})
                .exit_code,
            0);
  AnswerDialogs({source.string()});
  QTest::mouseClick(&form().Command1(Form1::kOpenSource), Qt::LeftButton);
  ASSERT_TRUE(WaitForProbe());
  // The window has the keyboard, as a click would give it.
  X({"windowfocus", "--sync", MainWindow()});
  ASSERT_TRUE(test::WaitFor([this] { return form().isActiveWindow(); }, 5000));
  const double modelBefore = ModelDbAt1k();

  struct Look {
    QRect player;
    QRect main;
    std::string title;
    std::string focus;
  };
  std::vector<Look> looks;  // the first player, then the one after the restart
  const auto look = [&] {
    const std::string player = X({"search", "--name", "^Preview of "});
    looks.push_back({WindowPlace(player), form().frameGeometry(), X({"getwindowname", player}),
                     X({"getwindowfocus"})});
  };
  double pressedAt = -1;
  double modelAfter = 0;
  double seekAt = -1;
  double restartedAt = -1;
  int firstPlayer = 0;
  bool ended = false;
  QTimer driver;
  driver.setInterval(5);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    const std::optional<double> position = form().PreviewPosition();
    const std::vector<int> players = Players();
    if (!position || ended || players.size() != 1) return;
    if (pressedAt < 0) {
      if (*position < 1.0) return;
      firstPlayer = players[0];
      look();
      // A click on the 1K band's slider, on its thumb in the middle (the band is at 0), then
      // a real key, through the X server to whatever has the keyboard.
      QSlider& band = form().Slider1(18);
      const QPoint thumb = band.mapToGlobal(band.rect().center());
      X({"mousemove", "--sync", std::to_string(thumb.x()), std::to_string(thumb.y()), "click",
         "1"});
      X({"key", "Home"});
      if (test::WaitFor([this] { return form().Slider1(18).value() == -12; }, 2000)) {
        pressedAt = *position;
        modelAfter = ModelDbAt1k();
      } else {
        ended = true;  // the key went elsewhere
        test::EndProcessGroup(players[0]);
      }
    } else if (seekAt < 0) {
      if (*position < pressedAt + 1.5) return;
      // The user seeks 10 s on in the player's window: ffplay sets its filters up anew.
      const std::string player = X({"search", "--name", "^Preview of "});
      seekAt = *position;
      X({"windowfocus", "--sync", player, "key", "Right"});
    } else if (restartedAt < 0) {
      if (*position < seekAt + 10 + 1.5) return;
      // The low cut on: a new player takes over, and its window takes the keyboard again.
      X({"windowfocus", "--sync", MainWindow()});
      test::WaitFor([this] { return form().isActiveWindow(); }, 2000);
      restartedAt = *position;
      heard.NextFile();  // the first player's sound stays as it was heard
      QTest::mouseClick(&form().Option3(0), Qt::LeftButton);
    } else if (players[0] != firstPlayer && *position > restartedAt + 1.0) {
      look();
      ended = true;
      test::EndProcessGroup(players[0]);
    }
  });
  const fs::path firstHeard = heard.File();
  driver.start();
  QTest::mouseClick(&form().Command1(Form1::kPreviewAudio), Qt::LeftButton);
  EXPECT_TRUE(WaitForPreviewEnd(60000));
  driver.stop();

  ASSERT_TRUE(ended);
  ASSERT_GT(pressedAt, 0) << "the key went to the player, not to the slider";
  ASSERT_EQ(looks.size(), 2u);
  for (const Look& l : looks) {
    SCOPED_TRACE(l.title);
    EXPECT_FALSE(l.player.intersects(l.main))
        << "player at " << l.player.x() << "," << l.player.y() << " " << l.player.width() << "x"
        << l.player.height() << ", main at " << l.main.x() << "," << l.main.y() << " "
        << l.main.width() << "x" << l.main.height();
    EXPECT_EQ(l.player.width(), l.main.width()) << "a strip as wide as the main window";
    EXPECT_EQ(l.title, "Preview of tone.wav - close this window to stop");
    EXPECT_EQ(l.focus, MainWindow()) << "the keyboard is back with the main window";
  }

  // What the first player played: the flat chain, the key press, and after the seek still
  // the chain the window shows.
  ASSERT_GT(seekAt, pressedAt);
  const std::vector<std::vector<float>> played = test::ReadHeard(firstHeard, 2);
  const std::vector<std::vector<float>> original = test::DecodeChannels(source, 2);
  std::size_t onsetSample = 0;
  while (onsetSample < played[0].size() && std::fabs(played[0][onsetSample]) < 0.01f) {
    ++onsetSample;
  }
  const double onset = onsetSample / double(kRate);
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE("channel " + std::to_string(c));
    const double level = test::LevelDb(original[c], kRate, 0.3, 20);
    const auto heardDb = [&](double from, double to) {
      return test::LevelDb(played[c], kRate, onset + from, onset + to) - level;
    };
    EXPECT_NEAR(heardDb(0.3, pressedAt - 0.05), modelBefore, 0.5) << "before the key";
    EXPECT_NEAR(heardDb(pressedAt + 0.6, seekAt - 0.05), modelAfter, 0.5) << "after the key";
    EXPECT_NEAR(heardDb(seekAt + 0.8, seekAt + 1.4), modelAfter, 0.5) << "after the seek";
  }
}

}  // namespace
}  // namespace veq
