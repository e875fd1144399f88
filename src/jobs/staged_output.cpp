#include "jobs/staged_output.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <random>
#include <string_view>
#include <utility>

#include "jobs/output_muxer.h"
#include "jobs/render_job.h"

namespace veq {

namespace {

constexpr std::string_view kStagedPrefix = ".veltrano-";
constexpr int kRandomLetters = 6;
constexpr int kLinkHops = 40;  // as many as the system follows

std::string ProcPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// The descriptor moved above the standard ones, where a child's own 0, 1 and 2 cannot take
// its place.
int AboveStandardFds(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int error = errno;
  close(fd);
  errno = error;
  return moved;
}

// The file a chosen name stands for: the name itself, or where a chain of symbolic links of
// this user's own (or root's) leads. Another user's link is not followed: whoever may write the
// folder could point it anywhere. The link is read through a descriptor of the very link
// whose owner was checked.
std::string FileForName(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kLinkHops; ++hop) {
    const UniqueFd link(open(current.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (link.Get() < 0 || fstat(link.Get(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    if (info.st_uid != geteuid() && info.st_uid != 0) break;
    char target[PATH_MAX];
    const ssize_t length = readlinkat(link.Get(), "", target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) break;
    std::filesystem::path next(std::string(target, static_cast<std::size_t>(length)));
    if (next.is_relative()) next = std::filesystem::path(current).parent_path() / next;
    current = next.string();
  }
  return current;
}

// What stands at a name that is taken: nothing to say about a regular file that may be
// written, or about a link (of another user's, not followed: only the link is replaced), else
// why it must not be replaced. A file without any write permission counts as read-only also
// for root, which the system would let write it.
std::optional<StagedOutput::Refusal> TakenNameProblem(int folder, const std::string& name,
                                                      const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return std::nullopt;
  if (!S_ISREG(info.st_mode)) return StagedOutput::Refusal::kNotAFile;
  if ((info.st_mode & 0222) == 0 || faccessat(folder, name.c_str(), W_OK, 0) != 0) {
    return StagedOutput::Refusal::kReadOnly;
  }
  return std::nullopt;
}

const char* RefusalText(StagedOutput::Refusal refusal) {
  return refusal == StagedOutput::Refusal::kNotAFile ? "not a regular file" : "read-only file";
}

// The mode a new file gets from the umask (read without changing it for long).
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view text) {
  off_t at = 0;
  while (!text.empty()) {
    const ssize_t written = pwrite(fd, text.data(), text.size(), at);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
    at += written;
  }
  return true;
}

// A hidden name beside the output that no one uses yet is very likely: ".veltrano-" and six
// random letters.
std::string RandomName() {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string name(kStagedPrefix);
  for (int i = 0; i < kRandomLetters; ++i) name += kLetters[pick(random)];
  return name;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Copies the user extended attributes of the file `from` names (a path-only descriptor's
// /proc path) onto `to`. Those this process may not read cannot be kept and are passed over.
bool CopyUserAttributes(const std::string& from, int to, std::string& error) {
  std::vector<char> names(1024);
  ssize_t length;
  while ((length = listxattr(from.c_str(), names.data(), names.size())) < 0 && errno == ERANGE) {
    names.resize(names.size() * 4);
  }
  if (length < 0) return errno == ENOTSUP || errno == EACCES;  // none to keep
  std::vector<char> value;
  for (const char* name = names.data(); name < names.data() + length;
       name += std::strlen(name) + 1) {
    if (std::string_view(name).rfind("user.", 0) != 0) continue;
    const ssize_t size = getxattr(from.c_str(), name, nullptr, 0);
    if (size < 0) continue;
    value.resize(static_cast<std::size_t>(size) + 1);
    const ssize_t got = getxattr(from.c_str(), name, value.data(), value.size());
    if (got < 0) continue;
    if (fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0) != 0) {
      error = std::string("its extended attributes could not be kept: ") + std::strerror(errno);
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<StagedOutput> StagedOutput::Create(const std::string& outputPath, Problem& problem) {
  problem = {};
  StagedOutput staged;
  staged.outputPath_ = outputPath;
  staged.filePath_ = FileForName(outputPath);
  const std::filesystem::path file(staged.filePath_);
  staged.folderPath_ = file.parent_path().empty() ? "." : file.parent_path().string();
  staged.fileName_ = file.filename().string();

  long nameMax = pathconf(staged.folderPath_.c_str(), _PC_NAME_MAX);
  if (nameMax <= 0) nameMax = NAME_MAX;
  if (staged.fileName_.size() > static_cast<std::size_t>(nameMax) ||
      staged.filePath_.size() >= PATH_MAX) {
    problem.refusal = Refusal::kNameTooLong;
    problem.reason = std::strerror(ENAMETOOLONG);
    return std::nullopt;
  }

  staged.folder_.Reset(open(staged.folderPath_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (staged.folder_.Get() < 0) {
    problem.reason = std::strerror(errno);
    return std::nullopt;
  }
  struct stat info {};
  if (fstatat(staged.folder_.Get(), staged.fileName_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    if (const std::optional<Refusal> refusal =
            TakenNameProblem(staged.folder_.Get(), staged.fileName_, info)) {
      problem.refusal = *refusal;
      problem.reason = RefusalText(*refusal);
      return std::nullopt;
    }
    staged.outputExisted_ = true;
  }
  staged.newFileMode_ = NewFileMode();

  // Private to this user until it is done; it gets its final permissions when it is moved.
  int fd = openat(staged.folder_.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // No unnamed files here: the staged file waits in a folder of the program's own.
    if (staged.MakeOwnFolder(staged.waiting_)) {
      fd = openat(staged.waiting_.fd.Get(), staged.fileName_.c_str(),
                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd >= 0) staged.WatchOwnFolder(staged.waiting_);
    }
  }
  fd = AboveStandardFds(fd);
  if (fd < 0) {
    problem.refusal = errno == ENAMETOOLONG ? Refusal::kNameTooLong : Refusal::kCannotCreate;
    problem.reason = std::strerror(errno);
    return std::nullopt;  // the folder of its own goes with `staged`
  }
  staged.file_.Reset(fd);
  staged.toolPath_ = ProcPath(fd);
  // The placeholder tells a render that wrote nothing from one that did.
  if (!WriteAll(fd, kPlaceholderLine)) {
    problem.reason = std::strerror(errno);
    return std::nullopt;
  }
  return staged;
}

StagedOutput::StagedOutput(StagedOutput&& other) noexcept
    : outputPath_(std::move(other.outputPath_)),
      filePath_(std::move(other.filePath_)),
      folderPath_(std::move(other.folderPath_)),
      fileName_(std::move(other.fileName_)),
      folder_(std::move(other.folder_)),
      file_(std::move(other.file_)),
      toolPath_(std::move(other.toolPath_)),
      waiting_{std::move(other.waiting_.fd), std::exchange(other.waiting_.name, {}),
               std::move(other.waiting_.watch)},
      newFileMode_(other.newFileMode_),
      outputExisted_(other.outputExisted_) {}

StagedOutput& StagedOutput::operator=(StagedOutput&& other) noexcept {
  if (this != &other) {
    Remove();
    outputPath_ = std::move(other.outputPath_);
    filePath_ = std::move(other.filePath_);
    folderPath_ = std::move(other.folderPath_);
    fileName_ = std::move(other.fileName_);
    folder_ = std::move(other.folder_);
    file_ = std::move(other.file_);
    toolPath_ = std::move(other.toolPath_);
    waiting_.fd = std::move(other.waiting_.fd);
    waiting_.name = std::exchange(other.waiting_.name, {});
    waiting_.watch = std::move(other.waiting_.watch);
    newFileMode_ = other.newFileMode_;
    outputExisted_ = other.outputExisted_;
  }
  return *this;
}

StagedOutput::~StagedOutput() {
  Remove();
}

std::vector<std::string> StagedOutput::FormatOptions() const {
  return MuxerOptions(fileName_);
}

bool StagedOutput::HoldsThisFile(int folder, const std::string& name) const {
  struct stat mine {};
  struct stat named {};
  return fstat(file_.Get(), &mine) == 0 &&
         fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(mine, named);
}

bool StagedOutput::MakeOwnFolder(OwnFolder& own) const {
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string name = RandomName();
    if (mkdirat(folder_.Get(), name.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    // Opened at once, and checked to be the folder just made: someone who may write the
    // output's folder could have put another in its place, but no folder of this user's.
    UniqueFd fd(openat(folder_.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (fd.Get() < 0 || fstat(fd.Get(), &info) != 0 || info.st_uid != geteuid() ||
        (info.st_mode & 077) != 0) {
      continue;
    }
    own.fd = std::move(fd);
    own.name = name;
    return true;
  }
  errno = EEXIST;
  return false;
}

void StagedOutput::WatchOwnFolder(OwnFolder& own) const {
  const std::string path = folderPath_ + "/" + own.name;
  own.watch = LeftoverWatch(path + "/" + fileName_, path);
}

void StagedOutput::RemoveOwnFolder(OwnFolder& own) const {
  if (own.name.empty()) return;
  if (HoldsThisFile(own.fd.Get(), fileName_)) unlinkat(own.fd.Get(), fileName_.c_str(), 0);
  // The folder goes by its name only while that name still holds it.
  struct stat mine {};
  struct stat named {};
  if (fstat(own.fd.Get(), &mine) == 0 &&
      fstatat(folder_.Get(), own.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(mine, named)) {
    unlinkat(folder_.Get(), own.name.c_str(), AT_REMOVEDIR);
  }
  own.name.clear();
  own.fd.Reset();
  own.watch = LeftoverWatch();
}

void StagedOutput::Remove() {
  RemoveOwnFolder(waiting_);
  file_.Reset();
}

bool StagedOutput::KeepAttributes(const struct stat* replaced, std::string& error) const {
  const int fd = file_.Get();
  if (replaced == nullptr) {
    if (fchmod(fd, newFileMode_) == 0) return true;
    error = std::strerror(errno);
    return false;
  }
  // The owner first: giving a file away clears the set-id bits, which the mode then restores.
  // Root keeps the owner; anyone keeps the group where they belong to it.
  if (geteuid() == 0) {
    if (fchown(fd, replaced->st_uid, replaced->st_gid) != 0) {
      error = std::string("its owner could not be kept: ") + std::strerror(errno);
      return false;
    }
  } else if (fchown(fd, static_cast<uid_t>(-1), replaced->st_gid) != 0) {
    // Not a member of the replaced file's group: the new file keeps this user's own.
  }
  if (fchmod(fd, replaced->st_mode & 07777) != 0) {
    error = std::strerror(errno);
    return false;
  }
  const UniqueFd old(openat(folder_.Get(), fileName_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  return old.Get() < 0 || CopyUserAttributes(ProcPath(old.Get()), fd, error);
}

StagedOutput::Move StagedOutput::MoveToOutput(bool replace, std::string& error) {
  if (file_.Get() < 0) {
    error = std::strerror(EBADF);
    return Move::kFailed;
  }
  // The name is looked at again: it may have changed while the tool ran.
  struct stat taken {};
  const bool exists = fstatat(folder_.Get(), fileName_.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists) {
    if (const std::optional<Refusal> refusal = TakenNameProblem(folder_.Get(), fileName_, taken)) {
      error = RefusalText(*refusal);
      Remove();
      return Move::kFailed;
    }
    if (!replace) {
      Remove();
      return Move::kOutputExists;
    }
  }
  if (!KeepAttributes(exists && S_ISREG(taken.st_mode) ? &taken : nullptr, error)) {
    Remove();
    return Move::kFailed;
  }
  // A file is only ever replaced by a complete one, also should the system crash.
  if (exists && fsync(file_.Get()) != 0) {
    error = std::strerror(errno);
    Remove();
    return Move::kFailed;
  }
  const Move moved =
      waiting_.name.empty() ? LinkUnnamed(replace, error) : MoveNamed(replace, error);
  if (moved == Move::kDone && !HoldsThisFile(folder_.Get(), fileName_)) {
    // Someone who may write the folder put something else there at once: it is not the render.
    error = "another file took its place";
    Remove();
    return Move::kFailed;
  }
  Remove();  // the file has its name; the descriptor, the folder of its own and its watch go
  return moved;
}

StagedOutput::Move StagedOutput::LinkUnnamed(bool replace, std::string& error) {
  // A free name is given at once: linkat never replaces anything.
  if (linkat(AT_FDCWD, toolPath_.c_str(), folder_.Get(), fileName_.c_str(), AT_SYMLINK_FOLLOW) ==
      0) {
    return Move::kDone;
  }
  if (errno != EEXIST) {
    error = std::strerror(errno);
    return Move::kFailed;
  }
  if (!replace) return Move::kOutputExists;
  // A name is replaced whole by renaming another over it. That other name is made in a folder
  // of the program's own, where no one can swap it before the move. It stands there only for
  // the moment between the link and the rename, which a watch process would cost far more than
  // it covers: only a kill in those few system calls could leave the folder behind.
  for (int attempt = 0; attempt < 4; ++attempt) {
    OwnFolder own;
    if (!MakeOwnFolder(own)) break;
    if (linkat(AT_FDCWD, toolPath_.c_str(), own.fd.Get(), fileName_.c_str(), AT_SYMLINK_FOLLOW) !=
        0) {
      const int linkError = errno;
      RemoveOwnFolder(own);
      if (linkError == ENOENT) continue;  // the folder was removed meanwhile
      errno = linkError;
      break;
    }
    const bool renamed =
        renameat(own.fd.Get(), fileName_.c_str(), folder_.Get(), fileName_.c_str()) == 0;
    const int renameError = errno;
    RemoveOwnFolder(own);
    if (renamed) return Move::kDone;
    errno = renameError;
    break;
  }
  error = std::strerror(errno);
  return Move::kFailed;
}

StagedOutput::Move StagedOutput::MoveNamed(bool replace, std::string& error) {
  const int from = waiting_.fd.Get();
  if (!HoldsThisFile(from, fileName_)) {
    error = "the staged file is gone";
    return Move::kFailed;
  }
  if (!replace) {
    if (renameat2(from, fileName_.c_str(), folder_.Get(), fileName_.c_str(), RENAME_NOREPLACE) ==
        0) {
      return Move::kDone;
    }
    if (errno == EEXIST) return Move::kOutputExists;
    if (errno != EINVAL && errno != ENOSYS) {
      error = std::strerror(errno);
      return Move::kFailed;
    }
    // No such rename here: a hard link never replaces either.
    if (linkat(from, fileName_.c_str(), folder_.Get(), fileName_.c_str(), 0) == 0) {
      return Move::kDone;  // the staged name goes with its folder
    }
    if (errno == EEXIST) return Move::kOutputExists;
    // A file system without hard links: the name was free a moment ago.
  }
  if (renameat(from, fileName_.c_str(), folder_.Get(), fileName_.c_str()) != 0) {
    error = std::strerror(errno);
    return Move::kFailed;
  }
  return Move::kDone;
}

}  // namespace veq
