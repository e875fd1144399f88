// The program started for its window, as the built executable: the arguments it refuses
// before the window, the one line without a display, and a file named to be the source.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/cli_process.h"
#include "support/audio_tools.h"
#include "support/process_census.h"

namespace veq {
namespace {

std::string Usage(const test::CliFolders& folders) {
  return test::RunCli({"--help"}, folders.program, folders.work).out;
}

TEST(CliWindowStartTest, ArgumentsTheWindowCannotTakeAreRefusedWithTheUsage) {
  const test::CliFolders folders;
  test::WriteFileBytes(folders.work / "a.wav", "not looked at");
  test::WriteFileBytes(folders.work / "b.wav", "not looked at");
  std::filesystem::create_directory(folders.work / "folder");
  const std::string usage = Usage(folders);
  ASSERT_EQ(usage.rfind("Usage:\n", 0), 0u);
  struct Case {
    std::vector<std::string> arguments;
    std::string reason;
  } const cases[] = {
      {{"--rendr"}, "unknown option '--rendr'"},
      {{"--rendr", "1", "a.wav", "--out", "o"}, "unknown option '--rendr'"},
      {{"-x"}, "unknown option '-x'"},
      {{"a.wav", "--bogus"}, "unknown option '--bogus'"},
      {{"-style=Fusion", "-qwindowgeometry", "640x480", "--platformx", "a.wav"},
       "unknown option '--platformx'"},
      {{"a.wav", "--render", "1"}, "--render must be the first argument"},
      {{"a.wav", "-h"}, "-h must be the first argument"},
      {{"-style"}, "the option '-style' needs a value"},
      {{"a.wav", "--platform"}, "the option '--platform' needs a value"},
      {{"a.wav", "b.wav"}, "the window opens one source file, not 2"},
      {{"a.wav", "--", "-b.wav"}, "the window opens one source file, not 2"},
      {{"missing.wav"}, "there is no file 'missing.wav'"},
      {{"--", "-x"}, "there is no file '-x'"},
      {{"folder"}, "'folder' is a folder, not a file"},
  };
  for (const Case& c : cases) {
    const test::CliRun run = test::RunCli(c.arguments, folders.program, folders.work);
    // No display is given: a start that got as far as the window would end with status 1.
    EXPECT_EQ(run.status, 2) << c.reason;
    EXPECT_EQ(run.out, "") << c.reason;
    EXPECT_EQ(run.err, "veltrano-eq: " + c.reason + "\n" + usage) << c.reason;
  }
}

TEST(CliWindowStartTest, WithoutADisplayTheWindowSaysSoInOneLine) {
  const test::CliFolders folders;
  test::WriteFileBytes(folders.work / "a.wav", "not looked at");
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> variables;
    std::string line;
  } const cases[] = {
      {{}, {}, "cannot open the window: no display (DISPLAY is not set)"},
      {{"a.wav"}, {}, "cannot open the window: no display (DISPLAY is not set)"},
      // Qt's own options are taken, and passed on to it.
      {{"-style", "Fusion", "--qwindowtitle", "EQ", "-reverse", "a.wav"},
       {},
       "cannot open the window: no display (DISPLAY is not set)"},
      {{"-display", ":1999"}, {}, "cannot open the window: the display ':1999' cannot be reached"},
      {{}, {"DISPLAY=:1999"}, "cannot open the window: the display ':1999' cannot be reached"},
      {{"-platform", "nowhere"},
       {},
       "cannot open the window: the window system 'nowhere' could not be started"},
  };
  for (const Case& c : cases) {
    const test::CliRun run = test::RunCli(c.arguments, folders.program, folders.work, c.variables);
    EXPECT_EQ(run.status, 1) << c.line << " (not aborted: 134)";
    EXPECT_EQ(run.out, "") << c.line;
    EXPECT_EQ(run.err, "veltrano-eq: " + c.line + "\n");
  }
}

// The folder of the real ffprobe on the test's PATH.
std::filesystem::path RealToolFolder() {
  std::stringstream path(std::getenv("PATH"));
  for (std::string folder; std::getline(path, folder, ':');) {
    if (!folder.empty() && std::filesystem::exists(std::filesystem::path(folder) / "ffprobe")) {
      return folder;
    }
  }
  return {};
}

TEST(CliWindowStartTest, AFileNamedOnTheCommandLineIsProbedAsTheWindowStarts) {
  const test::CliFolders folders;
  const std::filesystem::path real = RealToolFolder();
  ASSERT_FALSE(real.empty()) << "no ffprobe on PATH";
  // An ffprobe first on PATH that records its items, runs the real one and then ends the
  // program, which would otherwise wait for its user: with SIGTERM, which the program takes
  // as Exit, from inside the probe.
  const std::filesystem::path wrappers = folders.root / "wrappers";
  const std::filesystem::path record = folders.root / "probe items";
  std::filesystem::create_directory(wrappers);
  // The source comes as a descriptor the program opened: the record names its file.
  test::WriteFileBytes(wrappers / "ffprobe",
                       "#!/bin/sh\nprintf '%s\\0' \"$1\" \"$2\" \"$3\" \"$(readlink \"$4\")\" > '" +
                           record.string() + "'\n'" + (real / "ffprobe").string() +
                           "' \"$@\"\nkill -TERM $PPID\n");
  std::filesystem::permissions(wrappers / "ffprobe", std::filesystem::perms::owner_all);
  test::GenerateAudio(folders.work / "named first.wav", 2);

  const test::CliRun run = test::RunCli(
      {"named first.wav"}, folders.program, folders.work,
      {"QT_QPA_PLATFORM=offscreen", "PATH=" + wrappers.string() + ":" + std::getenv("PATH")});
  EXPECT_EQ(run.status, 0) << "SIGTERM ends the program as Exit does: " << run.err;
  ASSERT_TRUE(std::filesystem::exists(record)) << "the probe did not run";
  const std::vector<std::string> items = test::SplitAtNul(test::ReadFileBytes(record));
  EXPECT_EQ(items, (std::vector<std::string>{"-hide_banner", "-stats", "-i",
                                             (folders.work / "named first.wav").string()}));
}

}  // namespace
}  // namespace veq
