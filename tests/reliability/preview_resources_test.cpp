// The preview's resources with the real ffplay: Preview pressed again and again while it
// plays leaves nothing behind (each player's ZeroMQ channel, threads, descriptors and private
// folder go when it ends), and the signals a desktop or a terminal sends end the program as
// Exit does: the player stopped, its folder removed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QThreadPool>
#include <QTimer>
#include <cstdlib>

#include "app_fixture.h"
#include "jobs/player_address.h"
#include "reliability_support.h"
#include "support/audio_tools.h"
#include "support/process_census.h"
#include "support/scoped_variable.h"
#include "ui/app_state.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

constexpr int kPresses = 50;
// Descriptors Qt may still open once, late (fonts, the offscreen platform's helpers).
constexpr int kFdSlack = 2;

// Qt's global thread pool keeps idle threads for half a minute; they are Qt's, not the
// program's, and are let go first.
test::ProcessFigures MeasureWithoutIdlePoolThreads() {
  QThreadPool::globalInstance()->waitForDone();
  return test::MeasureProcess();
}

// The players' private folders are made in the temporary folder, here one of the test's own.
class PreviewResourcesTest : public test::AppTest {
 protected:
  void SetUp() override {
    fs::create_directory(work_ / "tmp", ec_);
    fs::permissions(work_ / "tmp", fs::perms::owner_all, ec_);
    tmp_.emplace("TMPDIR", (work_ / "tmp").c_str());
    runtime_.emplace("XDG_RUNTIME_DIR", nullptr);
    audio_.emplace("SDL_AUDIODRIVER", "dummy");
    video_.emplace("SDL_VIDEODRIVER", "dummy");
    test::AppTest::SetUp();
  }
  void TearDown() override {
    test::AppTest::TearDown();
    video_.reset();
    audio_.reset();
    runtime_.reset();
    tmp_.reset();
  }

  std::set<std::string> PlayerFolders() const { return test::FolderEntries(work_ / "tmp"); }

  static std::vector<int> Players() {
    std::vector<int> pids;
    for (const auto& child : test::ChildProcesses()) {
      if (child.command == "ffplay" && child.state != 'Z') pids.push_back(child.pid);
    }
    return pids;
  }

  void OpenSource(double seconds) {
    const fs::path source = work_ / "source.wav";
    test::GenerateAudio(source, seconds);
    AnswerDialogs({source.string()});
    form().Command1(Form1::kOpenSource).click();
    ASSERT_TRUE(WaitForProbe());
  }

 private:
  std::error_code ec_;
  std::optional<test::ScopedVariable> tmp_, runtime_, audio_, video_;
};

TEST_F(PreviewResourcesTest, FiftyPreviewPressesLeaveNothingBehind) {
  OpenSource(30);
  const test::ProcessFigures before = MeasureWithoutIdlePoolThreads();
  ASSERT_TRUE(PlayerFolders().empty());

  int presses = 0;
  int lastPid = 0;
  std::size_t mostPlayers = 0;
  std::size_t mostFolders = 0;
  test::ProcessFigures afterFirst;  // while the first player plays
  int mostFds = 0;                  // while any later one plays
  int mostThreads = 0;
  bool ended = false;
  QTimer driver;
  driver.setInterval(2);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    const std::vector<int> players = Players();
    mostPlayers = std::max(mostPlayers, players.size());
    mostFolders = std::max(mostFolders, PlayerFolders().size());
    const std::optional<double> position = form().PreviewPosition();
    // Each press once the newest player plays: its channel is connected, its folder made.
    if (ended || players.size() != 1 || players[0] == lastPid || !position || *position < 0.2) {
      return;
    }
    lastPid = players[0];
    const test::ProcessFigures now = test::MeasureProcess();
    if (presses == 1) afterFirst = now;
    if (presses > 1) {
      mostFds = std::max(mostFds, now.openFds);
      mostThreads = std::max(mostThreads, now.threads);
    }
    if (presses == kPresses) {
      ended = true;
      test::EndProcessGroup(players[0]);
      return;
    }
    ++presses;
    form().Command1(Form1::kPreviewAudio).click();  // the player makes way for a new one
  });
  driver.start();
  form().Command1(Form1::kPreviewAudio).click();
  EXPECT_TRUE(WaitForPreviewEnd(120000));
  driver.stop();

  ASSERT_TRUE(ended);
  EXPECT_EQ(mostPlayers, 1u) << "one player at a time";
  EXPECT_EQ(mostFolders, 1u) << "one private folder at a time";
  EXPECT_LE(mostFds, afterFirst.openFds + kFdSlack) << "no descriptor piles up per press";
  EXPECT_LE(mostThreads, afterFirst.threads + 1) << "no thread piles up per press";
  ASSERT_TRUE(test::WaitFor([] { return test::ChildProcesses().empty(); }, 5000));
  test::ProcessFigures after;
  test::WaitFor(
      [&] {
        after = MeasureWithoutIdlePoolThreads();
        return after.threads <= before.threads;
      },
      5000);
  EXPECT_LE(after.openFds, before.openFds + kFdSlack);
  EXPECT_LE(after.threads, before.threads) << test::ThreadNames();
  EXPECT_TRUE(PlayerFolders().empty());

  RecordProperty("presses", kPresses);
  RecordProperty("fds_before", before.openFds);
  RecordProperty("fds_after", after.openFds);
  RecordProperty("fds_first_player", afterFirst.openFds);
  RecordProperty("fds_most_later", mostFds);
  RecordProperty("threads_before", before.threads);
  RecordProperty("threads_after", after.threads);
}

class EndSignalTest : public PreviewResourcesTest, public ::testing::WithParamInterface<int> {};

// The signal comes while the player plays, to the program itself.
TEST_P(EndSignalTest, EndsTheProgramAsExitDoes) {
  OpenSource(30);
  std::string folder;
  bool signalled = false;
  QTimer driver;
  driver.setInterval(5);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    LivePreview* link = App().form1 ? App().form1->PreviewLink() : nullptr;
    if (signalled || !link || App().form1->PreviewPosition().value_or(0) < 0.3) return;
    signalled = true;
    folder = link->Address().Folder();
    kill(getpid(), GetParam());
  });
  driver.start();
  form().Command1(Form1::kPreviewAudio).click();
  EXPECT_TRUE(test::WaitFor([&] { return signalled; }));
  driver.stop();

  ASSERT_TRUE(signalled);
  EXPECT_TRUE(test::WaitFor([] { return App().form1.isNull(); }, 5000)) << "the window closed";
  EXPECT_TRUE(test::WaitFor([] { return test::ChildProcesses().empty(); }, 5000))
      << "the player stopped";
  EXPECT_FALSE(folder.empty());
  EXPECT_FALSE(fs::exists(folder)) << "its folder removed";
  EXPECT_TRUE(PlayerFolders().empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace veq
