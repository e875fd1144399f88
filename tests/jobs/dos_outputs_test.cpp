#include "jobs/dos_outputs.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "child_watch.h"
#include "jobs/runner_slot.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

using test::SetCommand;
using test::SetShellCommand;

// A runner held the way the windows hold it, recording every chunk; onChunk runs after the
// recording, inside the event.
class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override { objDOS.Store(runner); }

  std::vector<std::string> chunks;
  std::function<void(const std::string&)> onChunk;
  std::shared_ptr<DOSOutputs> runner = std::make_shared<DOSOutputs>();
  RunnerSlot objDOS{[this](const std::string& chunk) {
    chunks.push_back(chunk);
    if (onChunk) onChunk(chunk);
  }};
};

pid_t FirstLinePid(const std::string& output) {
  return std::stoi(output.substr(0, output.find('\n')));
}

TEST_F(RunnerTest, ChildWritingNothingRaisesOneEmptyEvent) {
  SetCommand(*runner, {"/bin/true"});
  EXPECT_EQ(runner->ExecuteCommand(), "");
  EXPECT_EQ(chunks, std::vector<std::string>{""});
  EXPECT_EQ(runner->Outputs(), "");
}

TEST_F(RunnerTest, OutputArrivesInReadsOfAtMost256Bytes) {
  test::TempDir dir;
  std::string text;
  while (text.size() < 600) text += "word ";
  test::WriteFileBytes(dir / "out.txt", text);
  SetCommand(*runner, {"/bin/cat", (dir / "out.txt").string()});

  // cat writes the 600 bytes with one write, so the reads fall at 256, 512 and the end.
  EXPECT_EQ(runner->ExecuteCommand(), text);
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[0].size(), 256u);
  EXPECT_EQ(chunks[1].size(), 256u);
  EXPECT_EQ(chunks[2].size(), 88u);
  EXPECT_EQ(chunks[3], "");
  EXPECT_EQ(chunks[0] + chunks[1] + chunks[2], text);
  EXPECT_EQ(chunks[0].substr(250), "word w");  // the first read ends inside a word
  EXPECT_EQ(runner->Outputs(), text);
}

TEST_F(RunnerTest, LongOutputIsCollectedWholeAndTheNextRunHoldsOnlyItsOwn) {
  // About 1.2 MB of numbered lines: the collected text grows many times over.
  SetCommand(*runner, {"/usr/bin/seq", "1", "200000"});
  const std::string output = runner->ExecuteCommand();
  std::string expected;
  for (int i = 1; i <= 200000; ++i) expected += std::to_string(i) + "\n";
  EXPECT_EQ(output, expected);
  EXPECT_EQ(runner->Outputs(), expected);
  std::string joined;
  for (const std::string& chunk : chunks) {
    ASSERT_LE(chunk.size(), 256u);
    joined += chunk;
  }
  EXPECT_EQ(joined, expected);

  SetCommand(*runner, {"/bin/echo", "short"});
  EXPECT_EQ(runner->ExecuteCommand(), "short\n");
  EXPECT_EQ(runner->Outputs(), "short\n");
}

TEST_F(RunnerTest, StandardOutputAndErrorArriveInTheOrderWritten) {
  SetShellCommand(*runner, "printf out1; printf err1 >&2; printf out2; printf err2 >&2");
  EXPECT_EQ(runner->ExecuteCommand(), "out1err1out2err2");
  EXPECT_EQ(chunks.back(), "");
}

TEST_F(RunnerTest, ChildThatCannotStartRaisesNoEventAndKeepsOutputs) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "plain.txt", "echo not a program\n");
  test::WriteFileBytes(dir / "lost.sh", "#!/nonexistent/interpreter\necho hi\n");
  chmod((dir / "lost.sh").c_str(), 0755);
  struct Case {
    const char* name;
    std::vector<std::string> items;
    int startError;  // the reason the runner gives
  };
  const Case cases[] = {
      {"empty command", {}, 0},
      {"empty program", {""}, 0},  // no command text: nothing is started
      {"missing program", {(dir / "ffprobe").string(), "-i", "x.wav"}, ENOENT},
      {"program not in PATH", {"veq-no-such-program-here"}, ENOENT},
      {"file without execute permission", {(dir / "plain.txt").string()}, EACCES},
      {"folder", {dir.path().string()}, EACCES},
      {"script with a missing interpreter", {(dir / "lost.sh").string()}, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetCommand(*runner, {"/bin/echo", "previous"});
    ASSERT_EQ(runner->ExecuteCommand(), "previous\n");
    chunks.clear();
    SetCommand(*runner, c.items);
    EXPECT_EQ(runner->ExecuteCommand(), "");
    EXPECT_TRUE(chunks.empty());
    EXPECT_EQ(runner->Outputs(), "previous\n");
    EXPECT_EQ(runner->ExitStatus(), std::nullopt);
    EXPECT_EQ(runner->StartError(), c.startError);
  }
}

// A started run read the way an event loop reads it: one ReadOutputs each time poll says the
// pipe can be read.
TEST_F(RunnerTest, StartedRunReadWhenThePipeIsReadableGivesTheSameChunksAndStatus) {
  test::TempDir dir;
  std::string text;
  while (text.size() < 600) text += "word ";
  test::WriteFileBytes(dir / "out.txt", text);
  // cat writes the 600 bytes with one write, so either way the reads fall at 256, 512 and the
  // end.
  SetShellCommand(*runner, "cat '" + (dir / "out.txt").string() + "'; exit 4");
  ASSERT_EQ(runner->ExecuteCommand(), text);
  ASSERT_EQ(chunks.size(), 4u);
  const std::vector<std::string> blocking = chunks;
  chunks.clear();

  const int fdsBefore = test::OpenFdCount();
  ASSERT_TRUE(runner->StartCommand());
  EXPECT_EQ(runner->ExitStatus(), std::nullopt);
  EXPECT_FALSE(runner->StartCommand()) << "one started run at a time";
  int reads = 0;
  for (;;) {
    pollfd wait{runner->OutputDescriptor(), POLLIN, 0};
    ASSERT_EQ(poll(&wait, 1, 10000), 1);
    ++reads;
    if (!runner->ReadOutputs()) break;
  }
  EXPECT_EQ(reads, static_cast<int>(chunks.size()));
  EXPECT_EQ(chunks, blocking);
  EXPECT_EQ(runner->Outputs(), text);
  EXPECT_EQ(runner->ExitStatus(), 4);
  EXPECT_EQ(runner->OutputDescriptor(), -1);
  EXPECT_FALSE(runner->ReadOutputs()) << "nothing more after the end";
  EXPECT_EQ(test::OpenFdCount(), fdsBefore);

  // A program that cannot start starts no run and raises nothing.
  chunks.clear();
  SetCommand(*runner, {(dir / "ffprobe").string()});
  EXPECT_FALSE(runner->StartCommand());
  EXPECT_EQ(runner->StartError(), ENOENT);
  EXPECT_EQ(runner->OutputDescriptor(), -1);
  EXPECT_TRUE(chunks.empty());
}

TEST_F(RunnerTest, EachItemReachesTheChildAsOneUnchangedArgument) {
  const std::string tricky = "-i \"My Song\" $HOME `id`; a  b | c";
  const std::string script = "for a in \"$@\"; do printf '<%s>' \"$a\"; done";
  runner->CommandLine("the text shown", {"/bin/sh", "-c", script, "sh", tricky, "", "last"});
  EXPECT_EQ(runner->CommandLine(), "the text shown");
  EXPECT_EQ(runner->ExecuteCommand(), "<" + tricky + "><><last>");
}

TEST_F(RunnerTest, RunStartedInsideAHandlerRunsNested) {
  test::TempDir dir;
  const std::string flag = (dir / "go").string();
  // The outer child holds back its second part until the inner run has ended.
  SetShellCommand(
      *runner, "printf first; while [ ! -e \"$1\" ]; do sleep 0.01; done; printf second", {flag});
  std::vector<std::string> events;
  RunnerSlot inner([&](const std::string& chunk) { events.push_back("inner:" + chunk); });
  onChunk = [&](const std::string& chunk) {
    events.push_back("outer:" + chunk);
    if (chunk != "first") return;
    inner.Store(std::make_shared<DOSOutputs>());
    const auto innerRunner = inner.Get();
    SetCommand(*innerRunner, {"/bin/echo", "inside"});
    EXPECT_EQ(innerRunner->ExecuteCommand(), "inside\n");
    test::WriteFileBytes(flag, "");
  };

  EXPECT_EQ(runner->ExecuteCommand(), "firstsecond");
  EXPECT_EQ(events, (std::vector<std::string>{"outer:first", "inner:inside\n",
                                              "inner:", "outer:second", "outer:"}));
}

TEST_F(RunnerTest, ExitStatusOfTheChildIsKept) {
  struct Case {
    const char* script;
    int status;
  };
  const Case cases[] = {{"exit 0", 0}, {"echo failing >&2; exit 3", 3}, {"kill -KILL $$", 128 + 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SetShellCommand(*runner, c.script);
    runner->ExecuteCommand();
    EXPECT_EQ(runner->ExitStatus(), c.status);
  }
}

TEST_F(RunnerTest, RunLeavesNoZombieAndNoOpenDescriptor) {
  const int fdsBefore = test::OpenFdCount();
  SetShellCommand(*runner, "echo $$");
  const pid_t child = FirstLinePid(runner->ExecuteCommand());
  EXPECT_EQ(test::ChildState(child), std::nullopt);
  EXPECT_EQ(runner->ExitStatus(), 0);
  EXPECT_EQ(test::OpenFdCount(), fdsBefore);
}

TEST_F(RunnerTest, ChildThatKeepsRunningAfterItsOutputHoldsUpNoRun) {
  // The outer run must end with its own child, although the inner child started during it is
  // still alive: the outer pipe's write end is not inherited by other children.
  SetShellCommand(*runner, "echo outer");
  RunnerSlot inner([](const std::string&) {});
  pid_t lingering = 0;
  onChunk = [&](const std::string& chunk) {
    if (chunk.empty()) return;
    inner.Store(std::make_shared<DOSOutputs>());
    const auto innerRunner = inner.Get();
    SetShellCommand(*innerRunner, "echo $$; exec >/dev/null 2>&1; sleep 1");
    lingering = FirstLinePid(innerRunner->ExecuteCommand());
    EXPECT_EQ(innerRunner->ExitStatus(), std::nullopt);
  };

  EXPECT_EQ(runner->ExecuteCommand(), "outer\n");
  ASSERT_NE(lingering, 0);
  const auto state = test::ChildState(lingering);
  ASSERT_TRUE(state.has_value());
  EXPECT_NE(*state, 'Z');
  EXPECT_TRUE(test::AwaitNotChild(lingering, std::chrono::seconds(10)));  // reaped later
}

TEST_F(RunnerTest, StopFromAHandlerEndsTheChild) {
  struct Case {
    const char* name;
    const char* script;
    int status;
  };
  // A descendant that printed "late" would have escaped the stop.
  const Case cases[] = {
      {"ends on SIGTERM", "echo started; sleep 30", 128 + 15},
      {"its child holds the output", "(echo started; sleep 30; echo late); echo late", 128 + 15},
      {"ignores SIGTERM", "trap '' TERM; echo started; (sleep 30; echo late)", 128 + 9},
  };
  onChunk = [&](const std::string& chunk) {
    if (chunk == "started\n") runner->Stop();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chunks.clear();
    SetShellCommand(*runner, c.script);
    EXPECT_EQ(runner->ExecuteCommand(), "started\n");
    EXPECT_EQ(chunks.back(), "");
    EXPECT_EQ(runner->ExitStatus(), c.status);
  }
}

TEST_F(RunnerTest, StopAllRunningCommandsEndsRunsAndLeftoverChildren) {
  const auto leftoverRunner = std::make_shared<DOSOutputs>();
  SetShellCommand(*leftoverRunner, "echo $$; exec >/dev/null 2>&1; sleep 30");
  const pid_t leftover = FirstLinePid(leftoverRunner->ExecuteCommand());
  ASSERT_TRUE(test::ChildState(leftover).has_value());

  SetShellCommand(*runner, "echo started; sleep 30");
  onChunk = [](const std::string& chunk) {
    if (chunk == "started\n") StopAllRunningCommands();
  };
  EXPECT_EQ(runner->ExecuteCommand(), "started\n");
  EXPECT_EQ(runner->ExitStatus(), 128 + 15);
  EXPECT_EQ(test::ChildState(leftover), std::nullopt);
}

}  // namespace
}  // namespace veq
