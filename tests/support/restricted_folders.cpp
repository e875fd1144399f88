#include "support/restricted_folders.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace veq::test {

UnwritableFolder::UnwritableFolder(const std::filesystem::path& folder) : path_(folder) {
  std::filesystem::create_directories(path_);
  if (geteuid() == 0) {
    mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
  }
  if (!mounted_) chmod(path_.c_str(), 0555);
}

UnwritableFolder::~UnwritableFolder() {
  if (mounted_) {
    umount2(path_.c_str(), MNT_DETACH);
  } else {
    chmod(path_.c_str(), 0755);
  }
}

ReadOnlyBind::ReadOnlyBind(const std::filesystem::path& folder) : path_(folder) {
  if (geteuid() != 0 || mount(path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    return;
  }
  mounted_ = true;
  // A bind mount takes the read-only flag only when remounted.
  if (mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    umount2(path_.c_str(), MNT_DETACH);
    mounted_ = false;
  }
}

ReadOnlyBind::~ReadOnlyBind() {
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
}

TinyDisk::TinyDisk(const std::filesystem::path& folder, std::size_t bytes) : path_(folder) {
  std::filesystem::create_directories(path_);
  const std::string options = "size=" + std::to_string(bytes);
  mounted_ = geteuid() == 0 && mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

void TinyDisk::Fill() const {
  const int fd = open((path_ / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string block(4096, '\0');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  // The last partial block.
  while (write(fd, block.data(), 1) > 0) {
  }
  close(fd);
}

TinyDisk::~TinyDisk() {
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
}

}  // namespace veq::test
