// What a child gets from the runner, whatever the program around it holds: the program's
// memory is shared with the child until its exec, so these also catch a start that leaks the
// program's state into the child or mixes up two starts.
#include "jobs/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "jobs/dos_outputs.h"
#include "jobs/unique_fd.h"

namespace veq {
namespace {

std::string OutputOf(const std::vector<std::string>& items,
                     const std::vector<int>& inherited = {}) {
  DOSOutputs runner;
  runner.CommandLine(items.front(), items, inherited);
  const std::string output = runner.ExecuteCommand();
  EXPECT_EQ(runner.ExitStatus(), 0) << items.front() << ": " << output;
  return output;
}

// The value of a "Name:\tvalue" line of /proc/PID/status.
std::string StatusField(const std::string& status, const std::string& name) {
  std::istringstream lines(status);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(name + ":", 0) == 0)
      return line.substr(line.find_first_not_of(" \t", name.size() + 1));
  }
  return "(none)";
}

// The program's own state that no child may inherit: an ignored SIGPIPE and a blocked SIGTERM
// (as the window toolkit and the command line's interrupt watch leave them), a handler of its
// own, and descriptors open without being named for the child.
class ProgramState {
 public:
  ProgramState() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &oldPipe_);
    struct sigaction handle {};
    handle.sa_handler = [](int) {};
    sigaction(SIGUSR1, &handle, &oldUser_);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, &oldMask_);
  }
  ~ProgramState() {
    sigaction(SIGPIPE, &oldPipe_, nullptr);
    sigaction(SIGUSR1, &oldUser_, nullptr);
    pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
  }
  ProgramState(const ProgramState&) = delete;
  ProgramState& operator=(const ProgramState&) = delete;

 private:
  struct sigaction oldPipe_ {};
  struct sigaction oldUser_ {};
  sigset_t oldMask_{};
};

TEST(ChildProcessTest, TheChildStartsCleanWhateverTheProgramHolds) {
  const ProgramState program;
  // Two descriptors of the program's, high up so that none of the child's own takes their
  // numbers: the child is given the first.
  const UniqueFd named(
      fcntl(UniqueFd(open("/dev/zero", O_RDONLY | O_CLOEXEC)).Get(), F_DUPFD_CLOEXEC, 50));
  const UniqueFd other(fcntl(named.Get(), F_DUPFD_CLOEXEC, 60));
  ASSERT_GE(named.Get(), 50);
  ASSERT_GE(other.Get(), 60);

  const std::string status = OutputOf({"/bin/cat", "/proc/self/status"});
  EXPECT_EQ(StatusField(status, "SigBlk"), "0000000000000000") << "no signal blocked";
  EXPECT_EQ(StatusField(status, "SigIgn"), "0000000000000000") << "no signal ignored";
  EXPECT_EQ(StatusField(status, "PPid"), std::to_string(getpid()));

  // The child has its standard three, the one it was given and those this process got open
  // from whoever started it (no program of ours opens one without close-on-exec); and ls one
  // of its own for the folder it lists, the lowest free one.
  std::set<int> expected = {0, 1, 2, named.Get()};
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0 && (flags & FD_CLOEXEC) == 0) expected.insert(fd);
  }
  int lowestFree = 0;
  while (expected.count(lowestFree) != 0) ++lowestFree;
  expected.insert(lowestFree);
  std::istringstream listed(OutputOf({"/bin/ls", "-1", "/proc/self/fd"}, {named.Get()}));
  std::set<int> descriptors;
  for (int fd; listed >> fd;) descriptors.insert(fd);
  EXPECT_EQ(descriptors, expected);
  EXPECT_EQ(descriptors.count(other.Get()), 0u);

  EXPECT_EQ(OutputOf({"/bin/readlink", "/proc/self/fd/0"}), "/dev/null\n");
  // "pid (comm) state ppid pgrp ...": a process group of its own.
  std::istringstream stat(OutputOf({"/bin/cat", "/proc/self/stat"}));
  std::string pid, comm, state, parent, group;
  stat >> pid >> comm >> state >> parent >> group;
  EXPECT_EQ(group, pid);
  EXPECT_EQ(parent, std::to_string(getpid()));
}

TEST(ChildProcessTest, TheChildEndsWithTheThreadThatStartedIt) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  const UniqueFd readEnd(fds[0]);
  UniqueFd writeEnd(fds[1]);
  std::shared_ptr<ChildProcess> child;
  std::thread([&] { child = ChildProcess::Start({"/bin/sleep", "30"}, writeEnd.Get()); }).join();
  writeEnd.Reset();
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(child->AwaitExit(std::chrono::seconds(10)));
  EXPECT_EQ(child->ExitStatus(), 128 + SIGKILL);
}

TEST(ChildProcessTest, ThreadsStartingAtOnceEachRunTheirOwnChild) {
  constexpr int kThreads = 12;
  constexpr int kRuns = 20;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      DOSOutputs runner;
      for (int run = 0; run < kRuns; ++run) {
        const std::string word = std::to_string(t) + "-" + std::to_string(run);
        runner.CommandLine("echo", {"/bin/echo", word});
        if (runner.ExecuteCommand() != word + "\n" || runner.ExitStatus() != 0) ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

}  // namespace
}  // namespace veq
