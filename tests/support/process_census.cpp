#include "support/process_census.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace veq::test {

std::vector<ChildInfo> ChildProcesses() {
  return ChildProcessesOf(getpid());
}

std::vector<ChildInfo> ChildProcessesOf(int parent) {
  std::vector<ChildInfo> children;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the command may hold blanks and parentheses.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    ChildInfo info;
    int ppid = 0;
    rest >> info.state >> ppid;
    if (ppid != parent) continue;
    info.pid = std::stoi(name);
    info.command = line.substr(line.find('(') + 1, close - line.find('(') - 1);
    children.push_back(info);
  }
  return children;
}

bool ChildRunning(const std::string& command) {
  for (const ChildInfo& child : ChildProcesses()) {
    if (child.command == command && child.state != 'Z') return true;
  }
  return false;
}

namespace {

bool Ended(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace

void EndProcessGroup(int pid, int graceMs) {
  if (kill(-pid, SIGTERM) != 0) kill(pid, SIGTERM);
  for (int waited = 0; waited < graceMs; waited += 5) {
    if (Ended(pid)) return;
    usleep(5000);
  }
  if (kill(-pid, SIGKILL) != 0) kill(pid, SIGKILL);
}

std::vector<std::string> SplitAtNul(const std::string& all) {
  std::vector<std::string> items;
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == '\0') {
      items.push_back(all.substr(start, i - start));
      start = i + 1;
    }
  }
  return items;
}

std::vector<std::string> CommandLineOf(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  return SplitAtNul(
      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

std::vector<int> ProcessesMentioning(const std::string& text) {
  std::vector<int> pids;
  const int self = getpid();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const int pid = std::stoi(name);
    if (pid == self) continue;
    for (const std::string& item : CommandLineOf(pid)) {
      if (item.find(text) != std::string::npos) {
        pids.push_back(pid);
        break;
      }
    }
  }
  return pids;
}

int OpenFileDescriptorCount() {
  int count = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    ++count;
  }
  return count;
}

}  // namespace veq::test
