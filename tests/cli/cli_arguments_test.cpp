#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/cli_process.h"

namespace veq {
namespace {

TEST(CliArgumentsTest, HelpAndVersion) {
  const test::CliFolders folders;
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"--render", "1", "-h"}}) {
    const test::CliRun help = test::RunCli(arguments, folders.program, folders.work);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage:\n", 0), 0u) << help.out;
    for (const char* part :
         {"--response N [--rate R]", "--render N SOURCE... --out FOLDER", "--ext EXT",
          "--import FILE --into N [--rate R]", "--export N --format apo|graphiceq|easyeffects",
          "--overwrite", "--jobs J", "--fail-on-clip", "--render --import FILE", "--json",
          "--skip-existing", "VELTRANO_PROGRAM_FOLDER", "Exit status"}) {
      EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }
  }
  for (const char* option : {"--version", "-v"}) {
    const test::CliRun version = test::RunCli({option}, folders.program, folders.work);
    EXPECT_EQ(version.status, 0) << option;
    EXPECT_EQ(version.out, "veltrano-eq 1.0.0\n") << option;
    EXPECT_EQ(version.err, "") << option;
  }
}

TEST(CliArgumentsTest, BadArgumentsGetOneLineAndStatusTwo) {
  const test::CliFolders folders;
  test::WriteFileBytes(folders.work / "a.wav", "not looked at");
  struct Case {
    std::vector<std::string> arguments;
    std::string reason;
  } const cases[] = {
      {{"--response"}, "--response needs a preset number from 1 to 6"},
      {{"--response", "x"}, "the preset number must be 1 to 6, not 'x'"},
      {{"--response", "0"}, "the preset number must be 1 to 6, not '0'"},
      {{"--response", "7"}, "the preset number must be 1 to 6, not '7'"},
      {{"--response", "-1"}, "the preset number must be 1 to 6, not '-1'"},
      {{"--response", "1.5"}, "the preset number must be 1 to 6, not '1.5'"},
      {{"--response", "1", "--bogus"}, "unknown option '--bogus' for --response"},
      {{"--response", "1", "extra"}, "unexpected argument 'extra' for --response"},
      {{"--response", "1", "--out", "x"}, "unknown option '--out' for --response"},
      {{"--response", "1", "--rate"}, "--rate needs a sample rate in Hz"},
      {{"--response", "1", "--rate", "fast"},
       "the sample rate must be a whole number of Hz from 1000 to 1000000, not 'fast'"},
      {{"--response", "1", "--rate", "999"},
       "the sample rate must be a whole number of Hz from 1000 to 1000000, not '999'"},
      {{"--response", "1", "--rate", "48000", "--rate", "44100"}, "--rate given twice"},
      {{"--render", "--out", "o"}, "--render needs a preset number from 1 to 6 or --import FILE"},
      {{"--render", "9", "a.wav", "--out", "o"}, "the preset number must be 1 to 6, not '9'"},
      {{"--render", "1", "--out", "o"}, "--render needs at least one source file"},
      {{"--render", "1", "a.wav"}, "--render needs --out FOLDER"},
      {{"--render", "1", "a.wav", "--out"}, "--out needs a folder"},
      {{"--render", "1", "a.wav", "--out", "--overwrite"}, "--out needs a folder"},
      {{"--render", "1", "a.wav", "--out", "o", "--out", "p"}, "--out given twice"},
      {{"--render", "1", "a.wav", "--out", "o", "--ext"},
       "--ext needs an extension such as wav or .flac"},
      {{"--render", "1", "a.wav", "--out", "o", "--ext", "."},
       "--ext needs an extension such as wav or .flac"},
      {{"--render", "1", "a.wav", "--out", "o", "--ext", "a/b"}, "the extension 'a/b' holds a '/'"},
      {{"--render", "1", "a.wav", "--out", "o", "--rate", "48000"},
       "unknown option '--rate' for --render"},
      {{"--render", "1", "-x.wav", "--out", "o"}, "unknown option '-x.wav' for --render"},
      {{"--render", "1", "a.wav", "--out", "o", "--jobs"},
       "--jobs needs the number of sources to render at once"},
      {{"--render", "1", "a.wav", "--out", "o", "--jobs", "--overwrite"},
       "--jobs needs the number of sources to render at once"},
      {{"--render", "1", "a.wav", "--out", "o", "--jobs", "0"},
       "--jobs must be a whole number from 1 to 1024, not '0'"},
      {{"--render", "1", "a.wav", "--out", "o", "--jobs", "1025"},
       "--jobs must be a whole number from 1 to 1024, not '1025'"},
      {{"--render", "1", "a.wav", "--out", "o", "--jobs", "all"},
       "--jobs must be a whole number from 1 to 1024, not 'all'"},
      {{"--render", "1", "a.wav", "--out", "o", "--jobs", "2", "--jobs", "3"},
       "--jobs given twice"},
      {{"--render", "1", "a.wav", "--out", "o", "--overwrite", "--skip-existing"},
       "--overwrite and --skip-existing cannot go together"},
      {{"--render", "--import"}, "--import needs the file of a curve"},
      {{"--render", "--import", "--out", "o"}, "--import needs the file of a curve"},
      {{"--render", "--import", "t.txt", "--out", "o"}, "--render needs at least one source file"},
      {{"--render", "--import", "t.txt", "a.wav", "--into", "2", "--out", "o"},
       "unknown option '--into' for --render"},
      {{"--render", "--import", "t.txt", "a.wav", "--out", "o", "--rate", "5"},
       "the sample rate must be a whole number of Hz from 1000 to 1000000, not '5'"},
      {{"--import"}, "--import needs the file of a curve"},
      {{"--import", "--into", "1"}, "--import needs the file of a curve"},
      {{"--import", "a.wav"}, "--import needs --into N, the preset to save the fit in"},
      {{"--import", "a.wav", "--into"}, "--into needs a preset number from 1 to 6"},
      {{"--import", "a.wav", "--into", "0"}, "the preset number must be 1 to 6, not '0'"},
      {{"--import", "a.wav", "--into", "2", "--into", "3"}, "--into given twice"},
      {{"--import", "a.wav", "--into", "2", "--rate", "10"},
       "the sample rate must be a whole number of Hz from 1000 to 1000000, not '10'"},
      {{"--import", "a.wav", "--into", "2", "--out", "x"}, "unknown option '--out' for --import"},
      {{"--import", "a.wav", "b.wav", "--into", "2"}, "unexpected argument 'b.wav' for --import"},
      {{"--export", "--format", "apo"}, "--export needs a preset number from 1 to 6"},
      {{"--export", "7", "--format", "apo"}, "the preset number must be 1 to 6, not '7'"},
      {{"--export", "1"}, "--export needs --format apo, graphiceq or easyeffects"},
      {{"--export", "1", "--format"}, "--format needs apo, graphiceq or easyeffects"},
      {{"--export", "1", "--format", "json"},
       "--format needs apo, graphiceq or easyeffects, not 'json'"},
      {{"--export", "1", "--format", "apo", "--format", "apo"}, "--format given twice"},
      {{"--export", "1", "--format", "apo", "--out"}, "--out needs a file name"},
      {{"--export", "1", "--format", "apo", "--out", "a", "--out", "b"}, "--out given twice"},
      {{"--export", "1", "--format", "apo", "--overwrite"}, "--overwrite goes with --out FILE"},
      {{"--export", "1", "--format", "apo", "--rate"}, "--rate needs a sample rate in Hz"},
      {{"--export", "1", "--format", "apo", "--jobs", "2"}, "unknown option '--jobs' for --export"},
  };
  for (const Case& c : cases) {
    const test::CliRun run = test::RunCli(c.arguments, folders.program, folders.work);
    EXPECT_EQ(run.status, 2) << c.reason;
    EXPECT_EQ(run.out, "") << c.reason;
    EXPECT_EQ(run.err, "veltrano-eq: " + c.reason + "; see --help\n");
  }
  // Nothing was rendered or created by any of them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folders.work),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace veq
