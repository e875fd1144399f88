#include "jobs/staged_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "jobs/render_job.h"

namespace veq {

namespace {

constexpr std::string_view kStagedPrefix = ".veltrano-XXXXXX";

// What stands at a name that is taken: nothing to say about a regular file that may be
// written, else why it must not be replaced. A file without any write permission counts as
// read-only also for root, which the system would let write it.
std::optional<StagedOutput::Refusal> TakenNameProblem(const std::string& path,
                                                      const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return StagedOutput::Refusal::kNotAFile;
  if ((info.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0) {
    return StagedOutput::Refusal::kReadOnly;
  }
  return std::nullopt;
}

const char* RefusalText(StagedOutput::Refusal refusal) {
  return refusal == StagedOutput::Refusal::kNotAFile ? "not a regular file" : "read-only file";
}

bool NameIsTaken(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;  // a dangling link is a taken name too
}

// The mode a new file gets from the umask (read without changing it for long).
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::optional<StagedOutput> StagedOutput::Create(const std::string& outputPath, Problem& problem) {
  problem = {};
  const std::filesystem::path output(outputPath);
  const std::filesystem::path folder =
      output.parent_path().empty() ? std::filesystem::path(".") : output.parent_path();
  const std::string suffix = output.extension().string();
  const std::string stagedName = std::string(kStagedPrefix) + suffix;

  long nameMax = pathconf(folder.c_str(), _PC_NAME_MAX);
  if (nameMax <= 0) nameMax = NAME_MAX;
  const auto longest = static_cast<std::size_t>(nameMax);
  if (output.filename().string().size() > longest || stagedName.size() > longest ||
      outputPath.size() >= PATH_MAX) {
    problem.refusal = Refusal::kNameTooLong;
    problem.reason = std::strerror(ENAMETOOLONG);
    return std::nullopt;
  }

  mode_t mode = NewFileMode();
  struct stat info {};
  if (stat(outputPath.c_str(), &info) == 0) {
    if (const std::optional<Refusal> refusal = TakenNameProblem(outputPath, info)) {
      problem.refusal = *refusal;
      problem.reason = RefusalText(*refusal);
      return std::nullopt;
    }
    mode = info.st_mode & 0777;  // a replaced file keeps its permissions
  }

  std::string pattern = (folder / stagedName).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemps(name.data(), static_cast<int>(suffix.size()));
  if (fd < 0) {
    problem.refusal = errno == ENAMETOOLONG ? Refusal::kNameTooLong : Refusal::kCannotCreate;
    problem.reason = std::strerror(errno);
    return std::nullopt;
  }
  StagedOutput staged(outputPath, std::string(name.data()), NameIsTaken(outputPath));
  staged.watch_ = LeftoverWatch(staged.path_);
  // The placeholder tells a render that wrote nothing from one that did.
  const bool written = WriteAll(fd, kPlaceholderLine) && fchmod(fd, mode) == 0;
  const int writeError = errno;
  if (close(fd) != 0 || !written) {
    problem.reason = std::strerror(written ? errno : writeError);
    return std::nullopt;  // the staged file goes with `staged`
  }
  return staged;
}

StagedOutput::StagedOutput(StagedOutput&& other) noexcept
    : outputPath_(std::move(other.outputPath_)),
      path_(std::move(other.path_)),
      outputExisted_(other.outputExisted_),
      watch_(std::move(other.watch_)) {
  other.path_.clear();
}

StagedOutput& StagedOutput::operator=(StagedOutput&& other) noexcept {
  if (this != &other) {
    Remove();
    outputPath_ = std::move(other.outputPath_);
    path_ = std::move(other.path_);
    outputExisted_ = other.outputExisted_;
    watch_ = std::move(other.watch_);
    other.path_.clear();
  }
  return *this;
}

StagedOutput::~StagedOutput() {
  Remove();
}

void StagedOutput::Remove() {
  if (!path_.empty()) unlink(path_.c_str());
  path_.clear();
  watch_ = LeftoverWatch();
}

StagedOutput::Move StagedOutput::MoveToOutput(bool replace, std::string& error) {
  // The name is looked at again: it may have changed while the tool ran.
  struct stat info {};
  if (stat(outputPath_.c_str(), &info) == 0) {
    if (const std::optional<Refusal> refusal = TakenNameProblem(outputPath_, info)) {
      error = RefusalText(*refusal);
      Remove();
      return Move::kFailed;
    }
  }
  if (!replace) {
    // link() never replaces: the name is taken only if it is still free.
    if (link(path_.c_str(), outputPath_.c_str()) == 0) {
      Remove();
      return Move::kDone;
    }
    if (errno == EEXIST || NameIsTaken(outputPath_)) {
      Remove();
      return Move::kOutputExists;
    }
    // A file system without hard links: the name was free a moment ago.
  }
  if (rename(path_.c_str(), outputPath_.c_str()) != 0) {
    error = std::strerror(errno);
    Remove();
    return Move::kFailed;
  }
  path_.clear();
  watch_ = LeftoverWatch();
  return Move::kDone;
}

}  // namespace veq
