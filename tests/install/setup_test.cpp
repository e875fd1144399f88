// scripts/setup while another package manager run holds its locks, as on a fresh machine
// running its first updates. The run is given a package manager of its own (an apt
// configuration and a dpkg database in a temporary folder, with no package installed and no
// package source), so nothing of this machine's is touched: it finds every package missing,
// waits for the locks, and then finds none of them to install.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/audio_tools.h"
#include "support/scoped_variable.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

namespace fs = std::filesystem;
using test::RunTool;
using test::ToolResult;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A child process that holds fcntl locks, as apt and dpkg take them, on each file for its
// number of seconds.
class LockHolder {
 public:
  explicit LockHolder(const std::vector<std::pair<fs::path, double>>& locks) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      std::vector<int> fds;
      for (const auto& [path, seconds] : locks) {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0640);
        if (fd < 0 || lockf(fd, F_TLOCK, 0) != 0) _exit(1);
        fds.push_back(fd);
      }
      if (write(ready[1], "x", 1) != 1) _exit(1);
      double held = 0;
      for (std::size_t i = 0; i < locks.size(); ++i) {
        usleep(static_cast<useconds_t>((locks[i].second - held) * 1e6));
        held = locks[i].second;
        close(fds[i]);
      }
      _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    held_ = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~LockHolder() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool held() const { return held_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "apt-get runs as root";
    for (const char* folder :
         {"lists/partial", "dpkg/updates", "cache/archives/partial", "parts"}) {
      fs::create_directories(root_ / folder);
    }
    test::WriteFileBytes(root_ / "dpkg/status", "");
    test::WriteFileBytes(root_ / "sources.list", "");
    const std::string r = root_.path().string();
    test::WriteFileBytes(root_ / "apt.conf",
                         "Dir::State::status \"" + r + "/dpkg/status\";\n" +
                             "Dir::State::Lists \"" + r + "/lists\";\n" + "Dir::Cache \"" + r +
                             "/cache\";\n" + "Dir::Etc::sourcelist \"" + r + "/sources.list\";\n" +
                             "Dir::Etc::sourceparts \"" + r + "/parts\";\n" + "Dir::Etc::parts \"" +
                             r + "/parts\";\n" + "Dir::Etc::preferencesparts \"" + r +
                             "/parts\";\n");
  }

  // scripts/setup with this package manager, waiting up to `lockWait` seconds.
  ToolResult RunSetup(int lockWait, double& seconds) const {
    const std::string config = (root_ / "apt.conf").string();
    const std::string database = (root_ / "dpkg").string();
    const std::string wait = std::to_string(lockWait);
    const test::ScopedVariable configVariable("APT_CONFIG", config.c_str());
    const test::ScopedVariable databaseVariable("DPKG_ADMINDIR", database.c_str());
    const test::ScopedVariable waitVariable("LOCK_WAIT", wait.c_str());
    const auto start = std::chrono::steady_clock::now();
    ToolResult run = RunTool({std::string(VELTRANO_SOURCE_DIR) + "/scripts/setup"});
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
  }

  test::TempDir root_;
};

TEST_F(SetupTest, WaitsForAnotherPackageManagerRunAndSaysSo) {
  // The package lists' lock for 2 s (an update), then dpkg's for 2 s more (an install).
  const LockHolder holder({{root_ / "lists/lock", 2}, {root_ / "dpkg/lock-frontend", 4}});
  ASSERT_TRUE(holder.held());
  double seconds = 0;
  const ToolResult run = RunSetup(60, seconds);
  EXPECT_TRUE(Contains(run.output, "Waiting for another package manager run to finish: it holds " +
                                       (root_ / "lists/lock").string() + " (process " +
                                       std::to_string(holder.pid()) + ")"))
      << run.output;
  EXPECT_GE(seconds, 4) << "both locks were waited for";
  EXPECT_LT(seconds, 30);
  // Then apt-get ran, and found nothing to install from no package source.
  EXPECT_NE(run.exit_code, 0);
  EXPECT_TRUE(Contains(run.output, "Unable to locate package cmake")) << run.output;
  EXPECT_FALSE(Contains(run.output, "Could not get lock")) << run.output;
}

TEST_F(SetupTest, GivesUpWhenTheLockIsHeldLongerThanItWaits) {
  const LockHolder holder({{root_ / "lists/lock", 30}});
  ASSERT_TRUE(holder.held());
  double seconds = 0;
  const ToolResult run = RunSetup(2, seconds);
  EXPECT_NE(run.exit_code, 0);
  EXPECT_TRUE(Contains(run.output, "Waiting for another package manager run")) << run.output;
  EXPECT_TRUE(Contains(run.output, "Could not get lock " + (root_ / "lists/lock").string()))
      << run.output;
  EXPECT_GE(seconds, 2);
  EXPECT_LT(seconds, 15);
}

}  // namespace
}  // namespace veq
