#include "presets/profile_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace veq {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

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

TEST(ProfileFileTest, UnwritablePlacesFailSilentlyAndLeaveTheFile) {
  const std::string content = "[Preset#1]\nFrequency=1\n";
  struct Case {
    const char* name;
    fs::perms file;
    fs::perms folder;
  };
  const Case cases[] = {
      {"read-only file", fs::perms::owner_read | fs::perms::group_read, fs::perms::owner_all},
      {"folder without write access", fs::perms::owner_read | fs::perms::owner_write,
       fs::perms::owner_read | fs::perms::owner_exec},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    const fs::path folder = dir / "app";
    fs::create_directory(folder);
    const fs::path file = folder / "AppPresets.ini";
    test::WriteFileBytes(file, content);
    fs::permissions(file, c.file);
    fs::permissions(folder, c.folder);
    EXPECT_FALSE(WriteProfileString("Preset#1", "Frequency", "2", file.string())) << c.name;
    EXPECT_FALSE(WriteProfileString("Preset#2", "Frequency", "2", file.string())) << c.name;
    EXPECT_FALSE(DeleteProfileKey("Preset#1", "Frequency", file.string())) << c.name;
    EXPECT_EQ(test::ReadFileBytes(file), content) << c.name;
    EXPECT_EQ(ReadProfileString("Preset#1", "Frequency", "", file.string()), "1") << c.name;
    EXPECT_EQ(CountEntries(folder), 1) << c.name;
  }
  test::TempDir dir;
  const fs::path missing = dir / "gone" / "AppPresets.ini";
  EXPECT_FALSE(WriteProfileString("Preset#1", "Frequency", "2", missing.string()));
  EXPECT_FALSE(fs::exists(missing.parent_path()));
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
