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

// The number of file descriptors this process has open.
int OpenFileDescriptorCount();

}  // namespace veq::test
