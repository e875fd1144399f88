#include "jobs/staged_output.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include "jobs/render_job.h"
#include "support/restricted_folders.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

mode_t ModeOf(const fs::path& file) {
  struct stat info {};
  stat(file.c_str(), &info);
  return info.st_mode & 0777;
}

TEST(StagedOutputTest, StagesAHiddenFileBesideTheOutputWithItsExtension) {
  test::TempDir dir;
  const fs::path output = dir / "song.flac";
  StagedOutput::Problem problem;
  std::optional<StagedOutput> staged = StagedOutput::Create(output.string(), problem);
  ASSERT_TRUE(staged) << problem.reason;
  const fs::path path(staged->Path());
  EXPECT_EQ(path.parent_path(), dir.path());
  EXPECT_EQ(path.filename().string().rfind(".veltrano-", 0), 0u) << path;
  EXPECT_EQ(path.extension(), ".flac");
  EXPECT_EQ(test::ReadFileBytes(path), std::string(kPlaceholderLine));
  EXPECT_FALSE(fs::exists(output)) << "the chosen name is not touched before the move";
  EXPECT_FALSE(staged->OutputExisted());

  staged.reset();
  EXPECT_TRUE(Names(dir.path()).empty()) << "an unmoved staged file goes with its object";
}

TEST(StagedOutputTest, OnlyTheMoveReplacesAndKeepsTheOldPermissions) {
  test::TempDir dir;
  const fs::path output = dir / "song.wav";
  test::WriteFileBytes(output, "the old song");
  chmod(output.c_str(), 0640);
  StagedOutput::Problem problem;
  std::optional<StagedOutput> staged = StagedOutput::Create(output.string(), problem);
  ASSERT_TRUE(staged);
  EXPECT_TRUE(staged->OutputExisted());
  test::WriteFileBytes(staged->Path(), "the new song");
  EXPECT_EQ(test::ReadFileBytes(output), "the old song");

  std::string error;
  EXPECT_EQ(staged->MoveToOutput(false, error), StagedOutput::Move::kOutputExists);
  EXPECT_EQ(test::ReadFileBytes(output), "the old song");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"song.wav"}));

  staged = StagedOutput::Create(output.string(), problem);
  ASSERT_TRUE(staged);
  test::WriteFileBytes(staged->Path(), "the new song");
  EXPECT_EQ(staged->MoveToOutput(true, error), StagedOutput::Move::kDone) << error;
  EXPECT_EQ(test::ReadFileBytes(output), "the new song");
  EXPECT_EQ(ModeOf(output), 0640u);
  staged.reset();
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"song.wav"}));
}

TEST(StagedOutputTest, AFreeNameIsTakenWithoutReplaceAndANewFileGetsTheUmasksMode) {
  test::TempDir dir;
  const fs::path output = dir / "new.wav";
  const mode_t mask = umask(022);
  StagedOutput::Problem problem;
  std::optional<StagedOutput> staged = StagedOutput::Create(output.string(), problem);
  umask(mask);
  ASSERT_TRUE(staged);
  std::string error;
  EXPECT_EQ(staged->MoveToOutput(false, error), StagedOutput::Move::kDone);
  EXPECT_EQ(ModeOf(output), 0644u);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"new.wav"}));
}

TEST(StagedOutputTest, RefusesNamesItMustNotReplaceOrCannotHold) {
  test::TempDir dir;
  fs::create_directory(dir / "folder.wav");
  mkfifo((dir / "pipe.wav").c_str(), 0644);
  test::WriteFileBytes(dir / "locked.wav", "read-only bytes");
  chmod((dir / "locked.wav").c_str(), 0444);
  // A device node, as only root may make one (tests run as root).
  const bool device = mknod((dir / "null.wav").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  test::UnwritableFolder unwritable(dir / "unwritable");
  const std::set<std::string> before = Names(dir.path());

  struct Case {
    fs::path output;
    StagedOutput::Refusal refusal;
  };
  std::vector<Case> cases = {
      {dir / "folder.wav", StagedOutput::Refusal::kNotAFile},
      {dir / "pipe.wav", StagedOutput::Refusal::kNotAFile},
      {dir / "locked.wav", StagedOutput::Refusal::kReadOnly},
      {dir / (std::string(252, 'n') + ".flac"), StagedOutput::Refusal::kNameTooLong},
      // The output's name fits, the staged name beside it would not.
      {dir / ("a." + std::string(240, 'e')), StagedOutput::Refusal::kNameTooLong},
      {unwritable.path() / "out.wav", StagedOutput::Refusal::kCannotCreate},
      {dir / "missing" / "out.wav", StagedOutput::Refusal::kCannotCreate},
  };
  if (device) cases.push_back({dir / "null.wav", StagedOutput::Refusal::kNotAFile});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output.filename().string().substr(0, 20));
    StagedOutput::Problem problem;
    EXPECT_FALSE(StagedOutput::Create(c.output.string(), problem));
    EXPECT_EQ(problem.refusal, c.refusal) << problem.reason;
    EXPECT_FALSE(problem.reason.empty());
    EXPECT_EQ(Names(dir.path()), before);
    EXPECT_TRUE(Names(unwritable.path()).empty());
  }
  // The system's words for a folder that refuses the staged file: a read-only mount for root,
  // no write permission for a user.
  StagedOutput::Problem problem;
  EXPECT_FALSE(StagedOutput::Create((unwritable.path() / "out.wav").string(), problem));
  EXPECT_EQ(problem.reason, geteuid() == 0 ? "Read-only file system" : "Permission denied");
  EXPECT_EQ(test::ReadFileBytes(dir / "locked.wav"), "read-only bytes");
  EXPECT_TRUE(fs::is_fifo(dir / "pipe.wav"));
  if (device) {
    EXPECT_TRUE(fs::is_character_file(dir / "null.wav"));
  }
}

TEST(StagedOutputTest, ANameThatChangedDuringTheRenderIsNotReplaced) {
  test::TempDir dir;
  const fs::path output = dir / "song.wav";
  StagedOutput::Problem problem;
  std::optional<StagedOutput> staged = StagedOutput::Create(output.string(), problem);
  ASSERT_TRUE(staged);
  fs::create_directory(output);  // something took the name meanwhile
  std::string error;
  EXPECT_EQ(staged->MoveToOutput(true, error), StagedOutput::Move::kFailed);
  EXPECT_EQ(error, "not a regular file");
  EXPECT_TRUE(fs::is_directory(output));
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"song.wav"}));
}

// A process that stages an output and is then killed leaves nothing behind: the watch removes
// the staged file although its owner never ran another line.
TEST(StagedOutputTest, AKilledOwnersStagedFileIsRemoved) {
  test::TempDir dir;
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t owner = fork();
  ASSERT_GE(owner, 0);
  if (owner == 0) {
    StagedOutput::Problem problem;
    std::optional<StagedOutput> staged = StagedOutput::Create((dir / "song.wav").string(), problem);
    const char word = staged ? 'y' : 'n';
    if (write(report[1], &word, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(report[1]);
  char word = 0;
  ASSERT_EQ(read(report[0], &word, 1), 1);
  close(report[0]);
  ASSERT_EQ(word, 'y');
  ASSERT_EQ(Names(dir.path()).size(), 1u) << "the staged file exists while its owner lives";
  kill(owner, SIGKILL);
  waitpid(owner, nullptr, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!Names(dir.path()).empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(Names(dir.path()).empty());
}

}  // namespace
}  // namespace veq
