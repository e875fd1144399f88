#include "presets/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "support/restricted_folders.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

int CountEntries(const fs::path& folder) {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
  return n;
}

// Every way the new content cannot be put in place: the reason, and the old file as it was
// with nothing left beside it.
TEST(FileReplaceTest, AFailureSaysWhyAndLeavesTheOldFile) {
  if (geteuid() != 0) GTEST_SKIP() << "the full and read-only disks need root to mount";
  const std::string old = "[Preset#1]\nFrequency=1\n" + std::string(3900, ';') + "\n";
  const std::string longer = old + std::string(2000, '#') + "\n";
  struct Case {
    const char* name;
    // Makes the folder of the file and returns what keeps it so (a mount) while the case runs.
    std::function<std::shared_ptr<void>(const fs::path& folder, const fs::path& file)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"full disk",
       [&](const fs::path& folder, const fs::path& file) -> std::shared_ptr<void> {
         auto disk = std::make_shared<test::TinyDisk>(folder, 64 * 1024);
         test::WriteFileBytes(file, old);
         disk->Fill();
         return disk;
       },
       "disk full"},
      {"full disk, folder locked (written in place)",
       [&](const fs::path& folder, const fs::path& file) -> std::shared_ptr<void> {
         auto disk = std::make_shared<test::TinyDisk>(folder, 64 * 1024);
         test::WriteFileBytes(file, old);
         disk->Fill();
         fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
         return disk;
       },
       "disk full"},
      {"read-only mount",
       [&](const fs::path& folder, const fs::path& file) -> std::shared_ptr<void> {
         fs::create_directory(folder);
         test::WriteFileBytes(file, old);
         return std::make_shared<test::ReadOnlyBind>(folder);
       },
       "read-only file"},
      {"read-only file",
       [&](const fs::path& folder, const fs::path& file) -> std::shared_ptr<void> {
         fs::create_directory(folder);
         test::WriteFileBytes(file, old);
         fs::permissions(file, fs::perms::owner_read);
         return nullptr;
       },
       "read-only file"},
      {"no file in a read-only mount",
       [&](const fs::path& folder, const fs::path&) -> std::shared_ptr<void> {
         fs::create_directory(folder);
         return std::make_shared<test::ReadOnlyBind>(folder);
       },
       "read-only folder"},
      {"a folder in the file's place",
       [&](const fs::path&, const fs::path& file) -> std::shared_ptr<void> {
         fs::create_directories(file);
         test::WriteFileBytes(file / "inside", old);
         return nullptr;
       },
       "not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const fs::path folder = dir / "app";
    const fs::path file = folder / "AppPresets.ini";
    const std::shared_ptr<void> hold = c.make(folder, file);
    const bool hadFile = fs::is_regular_file(file);
    const int entries = CountEntries(folder);

    const FileReplaceResult result = ReplaceFileContent(file.string(), longer);
    EXPECT_FALSE(result.replaced);
    EXPECT_EQ(result.reason, c.reason);
    if (hadFile) {
      EXPECT_EQ(test::ReadFileBytes(file), old);
    }
    EXPECT_EQ(CountEntries(folder), entries) << "nothing is left beside it";
    std::error_code ignored;  // a read-only mount keeps its mode
    fs::permissions(folder, fs::perms::owner_all, ignored);
  }
}

TEST(FileReplaceTest, TheNewFileKeepsTheOldOnesModeAndOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
  test::TempDir dir;
  const fs::path file = dir / "AppPresets.ini";
  test::WriteFileBytes(file, "old\n");
  ASSERT_EQ(chown(file.c_str(), 4321, 4322), 0);
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  const FileReplaceResult result = ReplaceFileContent(file.string(), "new\n");
  EXPECT_TRUE(result.replaced) << result.reason;
  EXPECT_EQ(result.reason, "");
  EXPECT_EQ(test::ReadFileBytes(file), "new\n");
  struct stat status {};
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(status.st_uid, 4321u);
  EXPECT_EQ(status.st_gid, 4322u);
  EXPECT_EQ(CountEntries(dir.path()), 1);
}

// A file with several names stays one file: every name, and a link to one of them, sees the
// new content, and the file keeps its mode.
TEST(FileReplaceTest, AFileWithSeveralNamesIsRewrittenForAllOfThem) {
  test::TempDir dir;
  fs::create_directory(dir / "elsewhere");
  const fs::path file = dir / "AppPresets.ini";
  const fs::path second = dir / "elsewhere" / "presets.ini";
  const fs::path link = dir / "link.ini";
  test::WriteFileBytes(file, "old content, longer than the new one\n");
  ASSERT_EQ(chmod(file.c_str(), 0604), 0);
  fs::create_hard_link(file, second);
  fs::create_symlink(second, link);
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);

  for (const auto& [name, content] :
       {std::pair{file, std::string("new\n")}, std::pair{link, std::string("newer\n")}}) {
    SCOPED_TRACE(name.filename().string());
    const FileReplaceResult result = ReplaceFileContent(name.string(), content);
    EXPECT_TRUE(result.replaced) << result.reason;
    for (const fs::path& each : {file, second, link}) {
      EXPECT_EQ(test::ReadFileBytes(each), content) << each;
    }
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a new one under one name";
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(CountEntries(dir.path()), 3) << "nothing is left beside it";
  }
}

}  // namespace
}  // namespace veq
