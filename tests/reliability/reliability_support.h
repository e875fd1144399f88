#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/process_census.h"
#include "support/tool_front_end.h"
#include "support/tool_recorder.h"

namespace veq::test {

// The names in a folder (not recursive).
std::set<std::string> FolderEntries(const std::filesystem::path& folder);

// Replaces PATH for the life of the object.
class PathOverride {
 public:
  explicit PathOverride(const std::string& path);
  ~PathOverride();
  PathOverride(const PathOverride&) = delete;
  PathOverride& operator=(const PathOverride&) = delete;

 private:
  std::optional<std::string> saved_;
};

// Makes a folder the current one for the life of the object, so that anything a stray shell
// would create in the current folder shows up there.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& folder);
  ~CurrentFolder();
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path saved_;
};

// Figures of this process that a leak of children, descriptors or threads would raise.
struct ProcessFigures {
  int openFds = 0;
  int threads = 0;
  int children = 0;
  int zombies = 0;
  long residentKb = 0;
};
ProcessFigures MeasureProcess();
// The names of this process's threads, for a message.
std::string ThreadNames();

// The render window is open and its one job has run to its end.
bool RenderEnded();

}  // namespace veq::test
