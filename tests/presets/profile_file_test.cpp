#include "presets/profile_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "presets/profile_edits.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::DeleteProfileKey;
using test::WriteProfileString;

int CountEntries(const fs::path& folder) {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
  return n;
}

TEST(ProfileFileTest, ReadsValuesLikeTheProfileFunctions) {
  struct Case {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    std::string expected;
  };
  const std::string longValue(10000, 'x');
  const Case cases[] = {
      {"plain", "[Preset#1]\nFrequency=1:2\n", "Preset#1", "Frequency", "1:2"},
      {"CR LF", "[Preset#1]\r\nFrequency=1:2\r\n", "Preset#1", "Frequency", "1:2"},
      {"no final line end", "[Preset#1]\nFrequency=1:2", "Preset#1", "Frequency", "1:2"},
      {"names in any case", "[PRESET#1]\nfrequency=7\n", "preset#1", "FREQUENCY", "7"},
      {"blanks trimmed", "  [ Preset#1 ]  \n\t Frequency \t=  a b \t\n", "Preset#1", "Frequency",
       "a b"},
      {"empty value", "[Preset#1]\nFrequency=\n", "Preset#1", "Frequency", ""},
      {"first '=' splits", "[Preset#1]\nFrequency=a=b\n", "Preset#1", "Frequency", "a=b"},
      {"missing section", "[Preset#2]\nFrequency=2\n", "Preset#1", "Frequency", "fallback"},
      {"missing key", "[Preset#1]\nOther=2\n", "Preset#1", "Frequency", "fallback"},
      {"key of another section", "[Preset#1]\n[Preset#2]\nFrequency=2\n", "Preset#1", "Frequency",
       "fallback"},
      {"key before any section", "Frequency=0\n[Preset#1]\n", "Preset#1", "Frequency", "fallback"},
      {"comments are no keys", "[Preset#1]\n;Frequency=1\n#Frequency=2\n", "Preset#1", "Frequency",
       "fallback"},
      {"first section wins", "[Preset#1]\nA=1\n[Preset#1]\nFrequency=2\n", "Preset#1", "Frequency",
       "fallback"},
      {"first key wins", "[Preset#1]\nFrequency=1\nFrequency=2\n", "Preset#1", "Frequency", "1"},
      {"cut to 1023 characters", "[Preset#1]\nFrequency=" + longValue + "\n", "Preset#1",
       "Frequency", std::string(1023, 'x')},
      {"binary bytes kept", "[Preset#1]\nFrequency=\x01\xff\x00z\n"s, "Preset#1", "Frequency",
       "\x01\xff\x00z"s},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    const fs::path file = dir / "AppPresets.ini";
    test::WriteFileBytes(file, c.file);
    EXPECT_EQ(ReadProfileString(c.section, c.key, "fallback", file.string()), c.expected) << c.name;
  }
}

TEST(ProfileFileTest, MissingFileGivesTheFallbackCutToTheBufferSize) {
  test::TempDir dir;
  const std::string path = (dir / "none.ini").string();
  EXPECT_EQ(ReadProfileString("Preset#1", "Frequency", "1", path), "1");
  EXPECT_EQ(ReadProfileString("Preset#1", "Frequency", std::string(2000, 'd'), path),
            std::string(1023, 'd'));
  EXPECT_FALSE(fs::exists(path));
}

TEST(ProfileFileTest, WritesCreateReplaceAndKeepEverythingElse) {
  struct Case {
    const char* name;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"new file", nullptr, "[Preset#2]\nFrequency=v\n"},
      {"empty file", "", "[Preset#2]\nFrequency=v\n"},
      {"new section after others", "; my presets\n\n[Other]\nk = 1\n",
       "; my presets\n\n[Other]\nk = 1\n[Preset#2]\nFrequency=v\n"},
      {"last line without line end", "[Other]\nk=1", "[Other]\nk=1\n[Preset#2]\nFrequency=v\n"},
      {"CR LF file keeps CR LF", "[Other]\r\nk=1\r\n",
       "[Other]\r\nk=1\r\n[Preset#2]\r\nFrequency=v\r\n"},
      {"key replaced in place", "[preset#2]\r\n  FREQUENCY = old \r\nx=1\r\n[B]\r\n",
       "[preset#2]\r\nFrequency=v\r\nx=1\r\n[B]\r\n"},
      {"key added after the section's last key", "[Preset#2]\nA=1\n; note\n\n[B]\nc=2\n",
       "[Preset#2]\nA=1\nFrequency=v\n; note\n\n[B]\nc=2\n"},
      {"key added to a section ending the file", "[B]\n[Preset#2]",
       "[B]\n[Preset#2]\nFrequency=v\n"},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    const fs::path file = dir / "AppPresets.ini";
    if (c.before != nullptr) test::WriteFileBytes(file, c.before);
    EXPECT_TRUE(WriteProfileString("Preset#2", "Frequency", "v", file.string())) << c.name;
    EXPECT_EQ(test::ReadFileBytes(file), c.after) << c.name;
    EXPECT_EQ(ReadProfileString("Preset#2", "Frequency", "", file.string()), "v") << c.name;
    EXPECT_EQ(CountEntries(dir.path()), 1) << c.name << ": no temporary file is left behind";
  }
}

TEST(ProfileFileTest, DeleteRemovesOnlyTheKeyLine) {
  struct Case {
    const char* name;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"key removed, section kept", "; c\n[Preset#1]\nFrequency=1\nx=2\n[B]\nFrequency=3\n",
       "; c\n[Preset#1]\nx=2\n[B]\nFrequency=3\n"},
      {"case of names ignored", "[PRESET#1]\r\nfrequency=1\r\n", "[PRESET#1]\r\n"},
      {"missing key leaves the bytes", "[Preset#1]\nother = 1 \n", "[Preset#1]\nother = 1 \n"},
      {"missing section leaves the bytes", "[B]\nFrequency=1", "[B]\nFrequency=1"},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    const fs::path file = dir / "AppPresets.ini";
    test::WriteFileBytes(file, c.before);
    EXPECT_TRUE(DeleteProfileKey("Preset#1", "Frequency", file.string())) << c.name;
    EXPECT_EQ(test::ReadFileBytes(file), c.after) << c.name;
  }
  test::TempDir dir;
  EXPECT_TRUE(DeleteProfileKey("Preset#1", "Frequency", (dir / "none.ini").string()));
  EXPECT_EQ(CountEntries(dir.path()), 0) << "deleting from no file creates none";
}

TEST(ProfileFileTest, RejectsLineBreaksThatWouldSplitTheEntry) {
  test::TempDir dir;
  const fs::path file = dir / "AppPresets.ini";
  test::WriteFileBytes(file, "[A]\nk=1\n");
  EXPECT_FALSE(WriteProfileString("A", "k", "1\n[B]", file.string()));
  EXPECT_FALSE(WriteProfileString("A\r", "k", "1", file.string()));
  EXPECT_EQ(test::ReadFileBytes(file), "[A]\nk=1\n");
}

TEST(ProfileFileTest, ReadOnlyFilesStayAndLockedFoldersAreWrittenInPlace) {
  const std::string content = "[Preset#1]\nFrequency=1\n";
  const fs::perms lockedFolder = fs::perms::owner_read | fs::perms::owner_exec;
  const fs::perms readOnlyFile = fs::perms::owner_read | fs::perms::group_read;
  for (const fs::perms folderPerms : {fs::perms::owner_all, lockedFolder}) {
    SCOPED_TRACE(folderPerms == lockedFolder ? "locked folder" : "open folder");
    test::TempDir dir;
    const fs::path folder = dir / "app";
    fs::create_directory(folder);
    const fs::path file = folder / "AppPresets.ini";
    test::WriteFileBytes(file, content);
    fs::permissions(file, readOnlyFile);
    fs::permissions(folder, folderPerms);
    EXPECT_FALSE(WriteProfileString("Preset#1", "Frequency", "2", file.string()));
    EXPECT_FALSE(WriteProfileString("Preset#2", "Frequency", "2", file.string()));
    EXPECT_FALSE(DeleteProfileKey("Preset#1", "Frequency", file.string()));
    EXPECT_EQ(test::ReadFileBytes(file), content);
    EXPECT_EQ(ReadProfileString("Preset#1", "Frequency", "", file.string()), "1");
    EXPECT_EQ(CountEntries(folder), 1);
    fs::permissions(folder, fs::perms::owner_all);
  }

  // A file that may be written, in a folder that may not: no file can be made beside it, so
  // it is rewritten where it is.
  test::TempDir dir;
  const fs::path folder = dir / "app";
  fs::create_directory(folder);
  const fs::path file = folder / "AppPresets.ini";
  test::WriteFileBytes(file, content);
  fs::permissions(folder, lockedFolder);
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  EXPECT_TRUE(WriteProfileString("Preset#2", "Frequency", "2", file.string()));
  EXPECT_TRUE(DeleteProfileKey("Preset#1", "Frequency", file.string()));
  EXPECT_EQ(test::ReadFileBytes(file), "[Preset#1]\n[Preset#2]\nFrequency=2\n");
  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a new one";
  EXPECT_EQ(CountEntries(folder), 1);
  fs::permissions(folder, fs::perms::owner_all);

  const fs::path missing = dir / "gone" / "AppPresets.ini";
  EXPECT_FALSE(WriteProfileString("Preset#1", "Frequency", "2", missing.string()));
  EXPECT_FALSE(fs::exists(missing.parent_path()));
}

TEST(ProfileFileTest, ReadsAsATextEditorShowsTheFileAndKeepsItsBytes) {
  struct Case {
    const char* name;
    std::string before;
    std::string preset1;  // the value of Preset#1's key
    std::string preset2;
    std::string after;  // once Preset#2 is written with "v" and Preset#3 added
  };
  const std::string bom = "\xEF\xBB\xBF";
  const Case cases[] = {
      {"byte-order mark", bom + "[Preset#1]\r\nFrequency=1\r\n[Preset#2]\r\nFrequency=2\r\n", "1",
       "2",
       bom + "[Preset#1]\r\nFrequency=1\r\n[Preset#2]\r\nFrequency=v\r\n[Preset#3]\r\nFrequency="
             "v\r\n"},
      {"lone CR line ends", "; old editor\r[Preset#1]\rFrequency=1\r[Preset#2]\rFrequency=2", "1",
       "2",
       "; old editor\r[Preset#1]\rFrequency=1\r[Preset#2]\rFrequency=v\r[Preset#3]\rFrequency=v\r"},
      {"mixed line ends", "[Preset#1]\rFrequency=1\r\n[Preset#2]\nFrequency=2\r\r\n", "1", "2",
       "[Preset#1]\rFrequency=1\r\n[Preset#2]\nFrequency=v\r\r\n[Preset#3]\rFrequency=v\r"},
      {"byte-order mark alone", bom, "fallback", "fallback",
       bom + "[Preset#2]\nFrequency=v\n[Preset#3]\nFrequency=v\n"},
      {"a mark further on is text", "x" + bom + "\n[Preset#1]\nFrequency=1\n", "1", "fallback",
       "x" + bom + "\n[Preset#1]\nFrequency=1\n[Preset#2]\nFrequency=v\n[Preset#3]\nFrequency=v\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const fs::path file = dir / "AppPresets.ini";
    test::WriteFileBytes(file, c.before);
    EXPECT_EQ(ReadProfileString("Preset#1", "Frequency", "fallback", file.string()), c.preset1);
    EXPECT_EQ(ReadProfileString("Preset#2", "Frequency", "fallback", file.string()), c.preset2);
    ProfileFile profile(file.string());
    EXPECT_EQ(profile.Bytes(), c.before) << "read and written back unchanged";
    EXPECT_TRUE(WriteProfileString("Preset#2", "Frequency", "v", file.string()));
    EXPECT_TRUE(WriteProfileString("Preset#3", "Frequency", "v", file.string()));
    EXPECT_EQ(test::ReadFileBytes(file), c.after);
  }
}

TEST(ProfileFileTest, AFileThatCannotBeReadReadsAsMissingAndSaysWhy) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* error;
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "Is a directory"},
      {"no read permission",
       [](const fs::path& p) {
         test::WriteFileBytes(p, "[Preset#1]\nFrequency=5\n");
         fs::permissions(p, fs::perms::owner_write);
       },
       "Permission denied"},
      {"a FIFO", [](const fs::path& p) { mkfifo(p.c_str(), 0644); }, "Not a regular file"},
      {"missing", [](const fs::path&) {}, ""},
      {"a dangling link", [](const fs::path& p) { fs::create_symlink("nowhere", p); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const fs::path file = dir / "AppPresets.ini";
    c.make(file);
    const ProfileFile profile(file.string());
    EXPECT_EQ(profile.ReadError(), c.error);
    EXPECT_EQ(profile.Bytes(), "");
    EXPECT_EQ(ReadProfileString("Preset#1", "Frequency", "1", file.string()), "1");
  }
}

TEST(ProfileFileTest, WriteThroughASymbolicLinkKeepsTheLinkAndThePermissions) {
  test::TempDir dir;
  const fs::path real = dir / "real.ini";
  const fs::path link = dir / "AppPresets.ini";
  test::WriteFileBytes(real, "[A]\n");
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read;
  fs::permissions(real, mode);
  fs::create_symlink(real, link);
  ASSERT_TRUE(WriteProfileString("A", "k", "1", link.string()));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(test::ReadFileBytes(real), "[A]\nk=1\n");
  EXPECT_EQ(fs::status(real).permissions(), mode);
}

}  // namespace
}  // namespace veq
