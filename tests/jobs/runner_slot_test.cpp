#include "jobs/runner_slot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "child_watch.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

std::shared_ptr<DOSOutputs> EchoRunner(const std::string& word) {
  auto runner = std::make_shared<DOSOutputs>();
  test::SetCommand(*runner, {"/bin/echo", word});
  return runner;
}

TEST(RunnerSlot, HoldingARunnerIsWhatSubscribes) {
  std::vector<std::string> chunks;
  RunnerSlot objDOS([&](const std::string& chunk) { chunks.push_back(chunk); });
  const auto first = EchoRunner("one");
  const auto second = EchoRunner("two");

  objDOS.Store(first);
  first->ExecuteCommand();
  EXPECT_EQ(chunks, (std::vector<std::string>{"one\n", ""}));

  objDOS.Store(second);
  first->ExecuteCommand();
  second->ExecuteCommand();
  EXPECT_EQ(chunks, (std::vector<std::string>{"one\n", "", "two\n", ""}));

  objDOS.Store(nullptr);
  second->ExecuteCommand();
  EXPECT_EQ(chunks.size(), 4u);
}

TEST(RunnerSlot, RunGoesOnUnheardOnceTheSlotIsEmptiedOrReplaced) {
  // As when another probe takes the window's runner while the last one's output is still read.
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replaced" : "emptied");
    test::TempDir dir;
    const std::string flag = (dir / "go").string();
    std::vector<std::string> chunks;
    RunnerSlot objDOS([&](const std::string& chunk) { chunks.push_back(chunk); });
    objDOS.Store(std::make_shared<DOSOutputs>());
    const auto runner = objDOS.Get();
    test::SetShellCommand(*runner, "printf a; while [ ! -e \"$1\" ]; do sleep 0.01; done; printf b",
                          {flag});

    ASSERT_TRUE(runner->StartCommand());
    ASSERT_TRUE(runner->ReadOutputs());
    EXPECT_EQ(chunks, std::vector<std::string>{"a"});
    objDOS.Store(replace ? EchoRunner("next") : nullptr);
    test::WriteFileBytes(flag, "");
    while (runner->ReadOutputs()) {
    }
    EXPECT_EQ(runner->Outputs(), "ab") << "the run went on to its end";
    EXPECT_EQ(chunks, std::vector<std::string>{"a"});
    if (replace) {
      objDOS.Get()->ExecuteCommand();
      EXPECT_EQ(chunks, (std::vector<std::string>{"a", "next\n", ""}));
    }
  }
}

TEST(RunnerSlot, DestroyedSlotNoLongerHears) {
  int calls = 0;
  auto objDOS = std::make_unique<RunnerSlot>([&](const std::string&) { ++calls; });
  objDOS->Store(EchoRunner("alone"));
  const auto runner = objDOS->Get();
  objDOS.reset();
  EXPECT_EQ(runner->ExecuteCommand(), "alone\n");
  EXPECT_EQ(calls, 0);
}

TEST(RunnerSlot, SlotsSharingARunnerHearUntilUnsubscribed) {
  const auto runner = EchoRunner("shared");
  std::vector<std::string> firstChunks;
  std::vector<std::string> secondChunks;
  bool dropSecond = false;
  RunnerSlot second([&](const std::string& chunk) { secondChunks.push_back(chunk); });
  RunnerSlot first([&](const std::string& chunk) {
    firstChunks.push_back(chunk);
    if (dropSecond) second.Store(nullptr);
  });
  first.Store(runner);
  second.Store(runner);

  runner->ExecuteCommand();
  EXPECT_EQ(secondChunks, (std::vector<std::string>{"shared\n", ""}));

  // Emptied from the first handler, the second slot misses even the chunk being raised.
  dropSecond = true;
  runner->ExecuteCommand();
  EXPECT_EQ(firstChunks, (std::vector<std::string>{"shared\n", "", "shared\n", ""}));
  EXPECT_EQ(secondChunks.size(), 2u);
}

}  // namespace
}  // namespace veq
