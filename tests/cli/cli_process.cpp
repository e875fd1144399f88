#include "cli/cli_process.h"

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/other_users.h"
#include "support/temp_dir.h"

extern char** environ;

namespace veq::test {

namespace {

std::string NameOf(const std::string& variable) {
  return variable.substr(0, variable.find('='));
}

// The test's environment without a display, with the program folder set and `replacements`
// in place of the variables of the same name.
std::vector<std::string> ChildEnvironment(const std::filesystem::path& programFolder,
                                          const std::vector<std::string>& replacements = {}) {
  std::vector<std::string> variables = replacements;
  variables.push_back("VELTRANO_PROGRAM_FOLDER=" + programFolder.string());
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable(*entry);
    const std::string name = NameOf(variable);
    const bool replaced = std::any_of(variables.begin(), variables.end(),
                                      [&](const auto& v) { return NameOf(v) == name; });
    if (replaced || name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM") {
      continue;
    }
    variables.push_back(variable);
  }
  return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::vector<std::string> CommandOf(const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& launcher = {}) {
  std::vector<std::string> argv = launcher;
  argv.push_back(VELTRANO_EQ_EXECUTABLE);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

int WaitStatus(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

CliRun RunCli(const std::vector<std::string>& arguments, const std::filesystem::path& programFolder,
              const std::filesystem::path& workFolder, const std::vector<std::string>& variables,
              const CliRunAs& as) {
  const TempDir capture;
  const std::string outFile = (capture / "out").string();
  const std::string errFile = (capture / "err").string();
  std::vector<std::string> argv = CommandOf(arguments, as.launcher);
  std::vector<std::string> environment = ChildEnvironment(programFolder, variables);
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> environmentPointers = Pointers(environment);
  const std::string folder = workFolder.string();

  // Only system calls between the fork and the exec: the test may have other threads.
  const pid_t pid = fork();
  if (pid < 0)
    throw std::runtime_error("cannot start veltrano-eq: " + std::string(strerror(errno)));
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = as.output == StandardOutput::kFile
                        ? open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                    : as.output == StandardOutput::kFullDevice ? open("/dev/full", O_WRONLY)
                                                               : open("/dev/null", O_WRONLY);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, STDIN_FILENO) < 0 ||
        dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) {
      _exit(126);
    }
    close_range(STDERR_FILENO + 1, ~0U, 0);
    if (as.output == StandardOutput::kClosed) close(STDOUT_FILENO);
    if (as.descriptorLimit) {
      const rlimit limit{*as.descriptorLimit, *as.descriptorLimit};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
    }
    if (as.refuseUnnamedFiles && !RefuseUnnamedFiles()) _exit(126);
    if (as.uid && (setgroups(1, &as.gid) != 0 || setgid(as.gid) != 0 || setuid(*as.uid) != 0)) {
      _exit(126);
    }
    if (chdir(folder.c_str()) != 0) _exit(126);
    execve(argvPointers[0], argvPointers.data(), environmentPointers.data());
    _exit(127);
  }

  CliRun run;
  run.status = WaitStatus(pid);
  if (as.output == StandardOutput::kFile) run.out = ReadFileBytes(outFile);
  run.err = ReadFileBytes(errFile);
  return run;
}

CliRun RunCliOnTerminal(const std::vector<std::string>& arguments,
                        const std::filesystem::path& programFolder,
                        const std::filesystem::path& workFolder,
                        const std::function<void(const std::string& shown, pid_t pid)>& onOutput) {
  std::vector<std::string> argv = CommandOf(arguments);
  std::vector<std::string> environment = ChildEnvironment(programFolder);
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> environmentPointers = Pointers(environment);
  winsize size{};
  size.ws_col = 100;
  size.ws_row = 24;
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    if (chdir(workFolder.c_str()) == 0) {
      execve(argvPointers[0], argvPointers.data(), environmentPointers.data());
    }
    _exit(127);
  }
  CliRun run;
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(terminal, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;  // EIO once the child and its tools have closed the terminal
    run.out.append(buffer, static_cast<std::size_t>(count));
    if (onOutput) onOutput(run.out, pid);
  }
  close(terminal);
  run.status = WaitStatus(pid);
  return run;
}

}  // namespace veq::test
