/*
 * Checks where the preset file is looked for and which file is read. LocatePresetFile picks the
 * program folder if the preset file can be written there, and otherwise a path under the user's
 * configuration folder, naming the program folder's file as the starting file. PresetReadPath then
 * chooses between those two paths when presets are read. The tests steer the choice with
 * permission bits and with XDG_CONFIG_HOME and HOME, which are set for a scope at a time.
 */
#include "presets/preset_file_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/scoped_variable.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

using test::ScopedVariable;

// Without the write bit no entry can be created in the folder or removed from it, but files
// already there can still be opened.
constexpr fs::perms kLocked = fs::perms::owner_read | fs::perms::owner_exec;
constexpr fs::perms kReadOnly = fs::perms::owner_read;
constexpr fs::perms kReadWrite = fs::perms::owner_read | fs::perms::owner_write;

TEST(PresetFileLocationTest, TheProgramFolderWhereItMayBeWrittenElseTheConfigurationFolder) {
  test::TempDir dir;
  const fs::path config = dir / "config";
  const ScopedVariable configHome("XDG_CONFIG_HOME", config.c_str());
  const std::string xdg = (config / "veltrano-eq" / "AppPresets.ini").string();
  struct Case {
    const char* name;
    fs::perms folder;
    std::optional<fs::perms> file;  // none: no file beside the program
    bool beside;                    // the program folder's file is used
  };
  // Either a writable folder or a writable file is enough to stay beside the program. The
  // configuration folder is used when neither is there.
  const Case cases[] = {
      {"writable folder, no file", fs::perms::owner_all, std::nullopt, true},
      {"writable folder, read-only file", fs::perms::owner_all, kReadOnly, true},
      {"locked folder, writable file", kLocked, kReadWrite, true},
      {"locked folder, read-only file", kLocked, kReadOnly, false},
      {"locked folder, no file", kLocked, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path program = dir / c.name;
    fs::create_directory(program);
    const fs::path file = program / "AppPresets.ini";
    if (c.file) {
      test::WriteFileBytes(file, "[Preset#1]\n");
      fs::permissions(file, *c.file);
    }
    // The folder is locked last, since the file above could not be created in it afterwards.
    fs::permissions(program, c.folder);
    const PresetFileLocation location = LocatePresetFile(program.string());
    if (c.beside) {
      EXPECT_EQ(location.path, file.string());
      EXPECT_EQ(location.startingFile, "");
    } else {
      EXPECT_EQ(location.path, xdg);
      // The starting file is named even in the case where no such file exists; whether it can be
      // read is left to the reader.
      EXPECT_EQ(location.startingFile, file.string());
    }
    // Write permission is given back because a file cannot be deleted from a locked folder.
    fs::permissions(program, fs::perms::owner_all);
  }
  EXPECT_EQ(LocatePresetFile((dir / "no such folder").string()).path, xdg);
  const fs::path folderInItsPlace = dir / "folder in its place";
  fs::create_directories(folderInItsPlace / "AppPresets.ini");
  // With the folder itself locked, only the entry named AppPresets.ini could speak for the program
  // folder, and that entry is a directory.
  fs::permissions(folderInItsPlace, kLocked);
  EXPECT_EQ(LocatePresetFile(folderInItsPlace.string()).path, xdg)
      << "a folder named like the file is not a file that may be written";
  fs::permissions(folderInItsPlace, fs::perms::owner_all);
}

TEST(PresetFileLocationTest, TheConfigurationFolderFollowsTheBaseDirectoryRules) {
  test::TempDir dir;
  const fs::path program = dir / "program";
  fs::create_directory(program);
  // The locked, empty program folder forces the configuration path, so the environment alone
  // decides the result.
  fs::permissions(program, kLocked);
  const ScopedVariable home("HOME", "/home/someone");
  struct Case {
    const char* configHome;
    const char* expected;
  };
  // An unset, empty or relative XDG_CONFIG_HOME falls back to .config under HOME. The folders
  // named here need not exist for the path to be returned.
  const Case cases[] = {
      {"/srv/config", "/srv/config/veltrano-eq/AppPresets.ini"},
      {nullptr, "/home/someone/.config/veltrano-eq/AppPresets.ini"},
      {"", "/home/someone/.config/veltrano-eq/AppPresets.ini"},
      {"relative/config", "/home/someone/.config/veltrano-eq/AppPresets.ini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.configHome ? c.configHome : "unset");
    const ScopedVariable configHome("XDG_CONFIG_HOME", c.configHome);
    EXPECT_EQ(LocatePresetFile(program.string()).path, c.expected);
  }
  fs::permissions(program, fs::perms::owner_all);
}

TEST(PresetFileLocationTest, TheStartingFileIsReadWhileNothingIsAtThePath) {
  test::TempDir dir;
  const std::string path = (dir / "config" / "AppPresets.ini").string();
  const std::string starting = (dir / "AppPresets.ini").string();
  EXPECT_EQ(PresetReadPath(path, starting), starting);
  EXPECT_EQ(PresetReadPath(path, ""), path);
  fs::create_directories(dir / "config");
  // The link's target does not exist, so a check that followed the link would find nothing and
  // wrongly choose the starting file.
  fs::create_symlink("nowhere", path);
  EXPECT_EQ(PresetReadPath(path, starting), path) << "something is there, even a dangling link";
}

}  // namespace
}  // namespace veq
