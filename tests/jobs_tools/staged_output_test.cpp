#include "jobs/staged_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include "jobs/render_job.h"
#include "support/attribute_folder.h"
#include "support/other_users.h"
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

TEST(StagedOutputTest, StagesAnUnnamedFileInTheOutputsFolder) {
  test::TempDir dir;
  const fs::path output = dir / "song.flac";
  StagedOutput::Problem problem;
  std::optional<StagedOutput> staged = StagedOutput::Create(output.string(), problem);
  ASSERT_TRUE(staged) << problem.reason;
  EXPECT_EQ(staged->Path(), "/proc/self/fd/" + std::to_string(staged->Descriptor()));
  EXPECT_GT(staged->Descriptor(), STDERR_FILENO);
  EXPECT_EQ(staged->FilePath(), output.string());
  EXPECT_EQ(staged->FormatOptions(), (std::vector<std::string>{"-f", "flac"}));
  EXPECT_EQ(test::ReadFileBytes(staged->Path()), std::string(kPlaceholderLine));
  // A file of the folder's file system, with no name anyone could swap.
  struct stat file {};
  struct stat folder {};
  ASSERT_EQ(fstat(staged->Descriptor(), &file), 0);
  ASSERT_EQ(stat(dir.path().c_str(), &folder), 0);
  EXPECT_EQ(file.st_dev, folder.st_dev);
  EXPECT_EQ(file.st_nlink, 0u);
  EXPECT_EQ(file.st_mode & 0777, 0600u) << "private until it is done";
  EXPECT_TRUE(Names(dir.path()).empty());
  EXPECT_FALSE(staged->OutputExisted());
  // Only the program's own child gets the descriptor.
  EXPECT_NE(fcntl(staged->Descriptor(), F_GETFD) & FD_CLOEXEC, 0);

  staged.reset();
  EXPECT_TRUE(Names(dir.path()).empty()) << "an unmoved staged file leaves nothing";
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

// A process that stages an output and is then killed leaves nothing behind: an unnamed file
// has no name to leave, and where the file system has none the watch removes the named one,
// and its folder, although their owner never ran another line.
TEST(StagedOutputTest, AKilledOwnersStagedFileIsRemoved) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    test::TempDir dir;
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t owner = fork();
    ASSERT_GE(owner, 0);
    if (owner == 0) {
      if (!unnamed && !test::RefuseUnnamedFiles()) _exit(1);
      StagedOutput::Problem problem;
      std::optional<StagedOutput> staged =
          StagedOutput::Create((dir / "song.wav").string(), problem);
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
    const std::set<std::string> whileAlive = Names(dir.path());
    if (unnamed) {
      EXPECT_TRUE(whileAlive.empty());
    } else {
      ASSERT_EQ(whileAlive.size(), 1u) << "a folder of its own holds the staged file";
      const fs::path own = dir / *whileAlive.begin();
      EXPECT_EQ(own.filename().string().rfind(".veltrano-", 0), 0u) << own;
      EXPECT_EQ(ModeOf(own), 0700u);
      EXPECT_EQ(Names(own), std::set<std::string>{"song.wav"});
    }
    kill(owner, SIGKILL);
    waitpid(owner, nullptr, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!Names(dir.path()).empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(Names(dir.path()).empty());
  }
}

// Without unnamed files the staged file is moved from the folder of its own over the output in
// one step, and the folder goes; the render is the same.
TEST(StagedOutputTest, WithoutUnnamedFilesTheMoveIsTheSame) {
  test::TempDir dir;
  const fs::path output = dir / "song.wav";
  test::WriteFileBytes(output, "the old song");
  chmod(output.c_str(), 0640);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!test::RefuseUnnamedFiles()) _exit(10);
    StagedOutput::Problem problem;
    std::optional<StagedOutput> staged = StagedOutput::Create(output.string(), problem);
    if (!staged) _exit(11);
    const int fd = open(staged->Path().c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0 || write(fd, "the new song", 12) != 12 || close(fd) != 0) _exit(12);
    std::string error;
    _exit(staged->MoveToOutput(true, error) == StagedOutput::Move::kDone ? 0 : 13);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(test::ReadFileBytes(output), "the new song");
  EXPECT_EQ(ModeOf(output), 0640u);
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"song.wav"});
}

// A replaced file stays the user's: its owner and group (which root may set), its mode with
// the set-group-id bit, and every user extended attribute, binary ones included. Attributes of
// other name spaces are not the user's to keep.
TEST(StagedOutputTest, AReplacedFileKeepsItsOwnerModeAndUserAttributes) {
  const test::AttributeFolder folder;
  if (folder.path().empty()) GTEST_SKIP() << "no file system here keeps user attributes";
  const fs::path output = folder.path() / "song.wav";
  test::WriteFileBytes(output, "the old song");
  const std::string binary("\0\x01\xff tagged", 10);
  ASSERT_EQ(setxattr(output.c_str(), "user.comment", "mastered twice", 14, 0), 0);
  ASSERT_EQ(setxattr(output.c_str(), "user.binary", binary.data(), binary.size(), 0), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(output.c_str(), 4321, 4322), 0);
  }
  ASSERT_EQ(chmod(output.c_str(), root ? 02604 : 0604), 0);

  StagedOutput::Problem problem;
  std::optional<StagedOutput> staged = StagedOutput::Create(output.string(), problem);
  ASSERT_TRUE(staged) << problem.reason;
  EXPECT_TRUE(staged->OutputExisted());
  test::WriteFileBytes(staged->Path(), "the new song");
  std::string error;
  ASSERT_EQ(staged->MoveToOutput(true, error), StagedOutput::Move::kDone) << error;

  EXPECT_EQ(test::ReadFileBytes(output), "the new song");
  struct stat info {};
  ASSERT_EQ(stat(output.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, root ? 02604u : 0604u);
  if (root) {
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
  }
  EXPECT_EQ(test::AttributeOf(output, "user.comment"), "mastered twice");
  EXPECT_EQ(test::AttributeOf(output, "user.binary"), binary);
  EXPECT_EQ(Names(folder.path()), std::set<std::string>{"song.wav"});
}

// A chosen name that is a link of the user's own stands for its target: the target is replaced
// or created, and the link stays a link. Another user's link is not followed: it is replaced
// itself, and what it points to is left alone.
TEST(StagedOutputTest, TheUsersOwnLinkStandsForItsTarget) {
  test::TempDir dir;
  fs::create_directory(dir / "music");
  const fs::path target = dir / "music" / "master.flac";
  test::WriteFileBytes(target, "the old master");
  fs::create_symlink("music/master.flac", dir / "direct.wav");  // relative, another extension
  fs::create_symlink(dir / "direct.wav", dir / "chain.wav");
  fs::create_symlink(dir / "music" / "new.flac", dir / "dangling.wav");

  struct Case {
    fs::path chosen;
    fs::path file;
    const char* content;
  } const cases[] = {
      {dir / "direct.wav", target, "render 1"},
      {dir / "chain.wav", target, "render 2"},
      {dir / "dangling.wav", dir / "music" / "new.flac", "render 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen.filename().string());
    StagedOutput::Problem problem;
    std::optional<StagedOutput> staged = StagedOutput::Create(c.chosen.string(), problem);
    ASSERT_TRUE(staged) << problem.reason;
    EXPECT_EQ(fs::weakly_canonical(staged->FilePath()), c.file);
    EXPECT_EQ(staged->FormatOptions(), (std::vector<std::string>{"-f", "flac"}))
        << "the format of the file it becomes";
    test::WriteFileBytes(staged->Path(), c.content);
    std::string error;
    ASSERT_EQ(staged->MoveToOutput(true, error), StagedOutput::Move::kDone) << error;
    EXPECT_EQ(test::ReadFileBytes(c.file), c.content);
    EXPECT_TRUE(fs::is_symlink(c.chosen));
    EXPECT_EQ(test::ReadFileBytes(c.chosen), c.content);
  }
  EXPECT_EQ(Names(dir / "music"), (std::set<std::string>{"master.flac", "new.flac"}));

  if (geteuid() != 0) return;  // only root can give a link to someone else
  const fs::path foreign = dir / "foreign.wav";
  fs::create_symlink(target, foreign);
  ASSERT_EQ(lchown(foreign.c_str(), 4321, 4321), 0);
  StagedOutput::Problem problem;
  std::optional<StagedOutput> staged = StagedOutput::Create(foreign.string(), problem);
  ASSERT_TRUE(staged) << problem.reason;
  EXPECT_EQ(staged->FilePath(), foreign.string());
  EXPECT_TRUE(staged->OutputExisted());
  test::WriteFileBytes(staged->Path(), "render 4");
  std::string error;
  ASSERT_EQ(staged->MoveToOutput(true, error), StagedOutput::Move::kDone) << error;
  EXPECT_FALSE(fs::is_symlink(foreign));
  EXPECT_EQ(test::ReadFileBytes(foreign), "render 4");
  EXPECT_EQ(test::ReadFileBytes(target), "render 2") << "the link's target is not touched";
}

}  // namespace
}  // namespace veq
