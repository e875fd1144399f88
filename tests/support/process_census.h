#pragma once

#include <string>
#include <vector>

namespace veq::test {

struct ChildInfo {
  int pid = 0;
  char state = '?';  // 'Z' for a zombie
  std::string command;
};

// The direct children of this process, read from /proc.
std::vector<ChildInfo> ChildProcesses();
// The direct children of another process.
std::vector<ChildInfo> ChildProcessesOf(int parent);

// Whether a child of this process runs the command and has not ended yet.
bool ChildRunning(const std::string& command);

// Every process on the system, other than this one, one of whose arguments contains `text`
// (for example a test's own temporary folder): their pids.
std::vector<int> ProcessesMentioning(const std::string& text);

// The argument list a running process was started with, read from /proc.
std::vector<std::string> CommandLineOf(int pid);

// Text split at every NUL byte (the last item ends with one), as /proc and logs write lists.
std::vector<std::string> SplitAtNul(const std::string& all);

// Ends a process and the process group it leads as the desktop would: SIGTERM, and SIGKILL
// when it has not ended after `graceMs` (ffplay's SIGTERM handler exits from within the
// signal and can hang there). Ended means gone or a zombie; its parent reaps it.
void EndProcessGroup(int pid, int graceMs = 500);

// The number of file descriptors this process has open.
int OpenFileDescriptorCount();

}  // namespace veq::test
