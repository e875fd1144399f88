#include "cli/staged_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace veq {

namespace {

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;  // a dangling link is an existing name too
}

}  // namespace

std::optional<StagedOutput> StagedOutput::Create(const std::string& outputPath,
                                                 std::string& error) {
  const std::filesystem::path output(outputPath);
  const std::string suffix = output.extension().string();
  std::string pattern = (output.parent_path() / ".veltrano-XXXXXX").string() + suffix;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemps(name.data(), static_cast<int>(suffix.size()));
  if (fd < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  // mkstemps makes the file private; the output gets what any new file would get.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  return StagedOutput(outputPath, std::string(name.data()));
}

StagedOutput::StagedOutput(StagedOutput&& other) noexcept
    : outputPath_(std::move(other.outputPath_)), path_(std::move(other.path_)) {
  other.path_.clear();
}

StagedOutput::~StagedOutput() {
  if (!path_.empty()) unlink(path_.c_str());
}

StagedOutput::Move StagedOutput::MoveToOutput(bool replace, std::string& error) {
  if (!replace) {
    // link() never replaces: the name is taken only if it is still free.
    if (link(path_.c_str(), outputPath_.c_str()) == 0) {
      unlink(path_.c_str());
      path_.clear();
      return Move::Done;
    }
    if (errno == EEXIST || Exists(outputPath_)) return Move::OutputExists;
    // A file system without hard links: the name was free a moment ago.
  }
  if (rename(path_.c_str(), outputPath_.c_str()) != 0) {
    error = std::strerror(errno);
    return Move::Failed;
  }
  path_.clear();
  return Move::Done;
}

}  // namespace veq
