#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/cli_process.h"
#include "support/audio_tools.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

// A preset file that is there but cannot be read refuses the run with the file and the
// reason, renders nothing, and never hangs on a FIFO.
TEST(CliPresetFileTest, AnUnreadablePresetFileIsNamedWithTheReason) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "Is a directory"},
      {"no read permission", [](const fs::path& p) { fs::permissions(p, fs::perms::owner_write); },
       "Permission denied"},
      {"a FIFO", [](const fs::path& p) { mkfifo(p.c_str(), 0644); }, "Not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::CliFolders folders;
    const fs::path file = folders.presetFile();
    if (std::string(c.name) != "no read permission") fs::remove(file);
    c.make(file);
    test::GenerateAudio(folders.work / "tone.wav", 1.0);
    const std::string expected =
        "veltrano-eq: cannot read the preset file " + file.string() + ": " + c.reason + "\n";
    const std::vector<std::vector<std::string>> runs = {
        {"--response", "1"}, {"--render", "1", "tone.wav", "--out", "out"}};
    for (const auto& arguments : runs) {
      SCOPED_TRACE(arguments.front());
      const test::CliRun run = test::RunCli(arguments, folders.program, folders.work);
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err, expected);
      EXPECT_EQ(run.out, "");
      EXPECT_FALSE(fs::exists(folders.work / "out"));
    }
  }
}

}  // namespace
}  // namespace veq
