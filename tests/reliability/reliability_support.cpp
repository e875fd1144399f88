#include "reliability_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/process_census.h"
#include "support/temp_dir.h"
#include "ui/app_state.h"
#include "ui/form2.h"

namespace veq::test {

std::set<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

PathOverride::PathOverride(const std::string& path) {
  if (const char* old = std::getenv("PATH")) saved_ = old;
  setenv("PATH", path.c_str(), 1);
}

PathOverride::~PathOverride() {
  if (saved_) {
    setenv("PATH", saved_->c_str(), 1);
  } else {
    unsetenv("PATH");
  }
}

CurrentFolder::CurrentFolder(const std::filesystem::path& folder)
    : saved_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

CurrentFolder::~CurrentFolder() {
  std::error_code ec;
  std::filesystem::current_path(saved_, ec);
}

ProcessFigures MeasureProcess() {
  ProcessFigures figures;
  figures.openFds = OpenFileDescriptorCount();
  for (const ChildInfo& child : ChildProcesses()) {
    ++figures.children;
    if (child.state == 'Z') ++figures.zombies;
  }
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Threads:", 0) == 0) figures.threads = std::stoi(line.substr(8));
    if (line.rfind("VmRSS:", 0) == 0) figures.residentKb = std::stol(line.substr(6));
  }
  return figures;
}

std::string ThreadNames() {
  std::string names;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::string name = ReadFileBytes(task.path() / "comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    names += (names.empty() ? "" : ", ") + name;
  }
  return names;
}

bool RenderEnded() {
  // Timer1 goes off as the job starts, so a window whose timer is off and whose job is not
  // running has finished it.
  Form2* form2 = App().form2;
  return form2 && !form2->IsUnloaded() && !form2->JobRunning() && !form2->Timer1().isActive();
}

}  // namespace veq::test
