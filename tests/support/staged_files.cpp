#include "support/staged_files.h"

#include <unistd.h>

#include <climits>
#include <regex>

namespace veq::test {

namespace {

constexpr std::string_view kPrefix = ".veltrano-";
constexpr std::string_view kDescriptorOf = "descriptor of ";

std::string LinkTarget(const std::string& link) {
  char target[PATH_MAX];
  const ssize_t length = readlink(link.c_str(), target, sizeof target);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

std::string DescriptorOf(const std::string& file) {
  return std::string(kDescriptorOf) + file;
}

std::string ResolvedItem(int pid, const std::string& item) {
  static const std::regex descriptor("/proc/self/fd/([0-9]+)");
  std::smatch match;
  if (!std::regex_match(item, match, descriptor)) return item;
  return DescriptorOf(LinkTarget("/proc/" + std::to_string(pid) + "/fd/" + match[1].str()));
}

bool IsUnnamedFileIn(const std::string& item, const std::filesystem::path& folder) {
  const std::string start = DescriptorOf(folder.string()) + "/#";
  const std::string end = " (deleted)";
  if (item.size() <= start.size() + end.size() || item.rfind(start, 0) != 0 ||
      item.compare(item.size() - end.size(), end.size(), end) != 0) {
    return false;
  }
  const std::string inode = item.substr(start.size(), item.size() - start.size() - end.size());
  return inode.find_first_not_of("0123456789") == std::string::npos;
}

std::vector<std::filesystem::path> UnnamedFilesOf(int pid, const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
    if (IsUnnamedFileIn(DescriptorOf(LinkTarget(entry.path().string())), folder)) {
      files.push_back(entry.path());
    }
  }
  return files;
}

std::vector<std::filesystem::path> StagedFilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> staged;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().filename().string().rfind(kPrefix, 0) != 0) continue;
    staged.push_back(entry.path());
    for (const auto& inner : std::filesystem::directory_iterator(entry.path(), error)) {
      staged.push_back(inner.path());
    }
  }
  return staged;
}

}  // namespace veq::test
