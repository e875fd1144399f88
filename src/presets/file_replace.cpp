#include "presets/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace veq {

namespace fs = std::filesystem;

namespace {

FileReplaceResult Failed(std::string reason) {
  return {false, std::move(reason)};
}

std::string ReasonOf(int error) {
  if (error == ENOSPC || error == EDQUOT) return "disk full";
  return std::strerror(error);
}

// Writable by this process: the system agrees (owner, a read-only mount) and some write
// bit is set, which also holds for the superuser, whom the system lets write anything.
bool MayWrite(const fs::path& path, const struct stat& status) {
  return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && access(path.c_str(), W_OK) == 0;
}

// Writes all of `bytes` from the file's start; 0 or the error.
int WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Creates a new file next to `target` with a name nobody else uses; -1 when none can be.
int CreateSibling(const fs::path& target, mode_t mode, fs::path& created) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(random()));
    std::string name = ".";
    name += target.filename().string();
    name += suffix;
    fs::path candidate = target;
    candidate.replace_filename(name);
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      created = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// The new content in a file beside the target, renamed over it once it is complete.
FileReplaceResult WriteBesideAndRename(const fs::path& target, const struct stat* old,
                                       const std::string& bytes) {
  fs::path temporary;
  const int fd = CreateSibling(target, old ? (old->st_mode & 07777) : 0666, temporary);
  if (fd < 0) return Failed(ReasonOf(errno));
  int error = WriteAll(fd, bytes);
  if (error == 0 && old != nullptr) {
    // The creation mode passed the umask; the file keeps what it had. The superuser
    // saving someone else's file keeps its owner too (no one else may give a file away).
    if (fchmod(fd, old->st_mode & 07777) != 0) error = errno;
    if (error == 0 && geteuid() == 0 && fchown(fd, old->st_uid, old->st_gid) != 0) error = errno;
  }
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    return Failed(ReasonOf(error));
  }
  return {true, {}};
}

// The new content written over the old in place, where no file may be made beside it.
FileReplaceResult RewriteInPlace(const fs::path& target, const std::string& bytes) {
  const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Failed(ReasonOf(errno));
  int error = 0;
  if (!bytes.empty() &&
      fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
      errno != EOPNOTSUPP) {
    error = errno;  // nothing has changed yet
  }
  if (error == 0) error = WriteAll(fd, bytes);
  if (error == 0 && ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) error = errno;
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return Failed(ReasonOf(error));
  return {true, {}};
}

}  // namespace

FileReplaceResult ReplaceFileContent(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  fs::path target = path;
  if (fs::is_symlink(target, ec)) {
    fs::path resolved = fs::canonical(target, ec);
    if (!ec) target = resolved;
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  struct stat folderStatus {};
  if (stat(folder.c_str(), &folderStatus) != 0) return Failed(ReasonOf(errno));
  if (!S_ISDIR(folderStatus.st_mode)) return Failed(ReasonOf(ENOTDIR));

  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return Failed(ReasonOf(errno));
  if (exists && !S_ISREG(old.st_mode)) return Failed("not a file");
  if (exists && !MayWrite(target, old)) return Failed("read-only file");

  // A file with other names (hard links) is rewritten in place, so that every name sees the
  // new content; a rename would give this name a new file and leave the others the old one.
  if (MayWrite(folder, folderStatus) && !(exists && old.st_nlink > 1)) {
    return WriteBesideAndRename(target, exists ? &old : nullptr, bytes);
  }
  if (exists) return RewriteInPlace(target, bytes);
  return Failed("read-only folder");
}

FileReplaceResult WriteNewFile(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return Failed(errno == EEXIST ? "exists" : ReasonOf(errno));
  int error = WriteAll(fd, bytes);
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    unlink(path.c_str());
    return Failed(ReasonOf(error));
  }
  return {true, {}};
}

bool IsWritableFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && MayWrite(path, status);
}

bool IsWritableFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && MayWrite(path, status);
}

}  // namespace veq
