#include "child_watch.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace veq::test {

std::optional<char> ChildState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // "pid (name) S ppid ...": the name may hold blanks and parentheses, so read after the last ')'.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(stat.substr(close + 1));
  char state = 0;
  pid_t parent = 0;
  if (!(rest >> state >> parent) || parent != getpid()) return std::nullopt;
  return state;
}

bool AwaitNotChild(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (ChildState(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

int OpenFdCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

void SetCommand(DOSOutputs& runner, const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : " ") + item;
  runner.CommandLine(text, items);
}

void SetShellCommand(DOSOutputs& runner, const std::string& script,
                     const std::vector<std::string>& args) {
  std::vector<std::string> items{"/bin/sh", "-c", script, "sh"};
  items.insert(items.end(), args.begin(), args.end());
  runner.CommandLine("/bin/sh -c \"" + script + "\"", items);
}

}  // namespace veq::test
