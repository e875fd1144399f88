#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veq::test {

// What one run of the built veltrano-eq gave.
struct CliRun {
  int status = -1;  // exit status, 128 + the signal for a killed run
  std::string out;  // standard output
  std::string err;  // standard error
};

// Where a run's standard output goes: a file the test reads back into `out`, the full device
// (/dev/full: every write fails for want of space), or nowhere (the descriptor closed).
enum class StandardOutput { kFile, kFullDevice, kClosed };

// What a run does differently from the test's own process.
struct CliRunAs {
  std::optional<uid_t> uid;  // another user's, with `gid` as its one group (the test is root)
  gid_t gid = 0;
  std::optional<rlim_t> descriptorLimit;  // open descriptors, soft and hard limit alike
  bool refuseUnnamedFiles = false;        // as on a file system without them
  StandardOutput output = StandardOutput::kFile;
  // A program that runs veltrano-eq, its absolute path and its arguments, put in front of it
  // (GNU parallel, say); its exit status is the run's.
  std::vector<std::string> launcher;
};

// Runs the built veltrano-eq with the arguments, its program folder pointed at
// `programFolder` through VELTRANO_PROGRAM_FOLDER, in the folder `workFolder`, without a
// display and with standard output and standard error on files (not a terminal).
// `variables` ("NAME=value") replace the test's own.
CliRun RunCli(const std::vector<std::string>& arguments, const std::filesystem::path& programFolder,
              const std::filesystem::path& workFolder,
              const std::vector<std::string>& variables = {}, const CliRunAs& as = {});
// The same with standard output sent elsewhere.
inline CliRun RunCli(const std::vector<std::string>& arguments,
                     const std::filesystem::path& programFolder,
                     const std::filesystem::path& workFolder,
                     const std::vector<std::string>& variables, StandardOutput output) {
  CliRunAs as;
  as.output = output;
  return RunCli(arguments, programFolder, workFolder, variables, as);
}

// The same on a pseudo terminal: standard output and standard error both go to it, and
// everything it shows comes back in `out`. `onOutput` sees the text so far after each read
// and gets the child's pid, for example to interrupt it.
CliRun RunCliOnTerminal(
    const std::vector<std::string>& arguments, const std::filesystem::path& programFolder,
    const std::filesystem::path& workFolder,
    const std::function<void(const std::string& shown, pid_t pid)>& onOutput = nullptr);

}  // namespace veq::test
