#include "support/restricted_folders.h"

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

TinyDisk::TinyDisk(const std::filesystem::path& folder, std::size_t bytes) : path_(folder) {
  std::filesystem::create_directories(path_);
  const std::string options = "size=" + std::to_string(bytes);
  mounted_ = geteuid() == 0 && mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

TinyDisk::~TinyDisk() {
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
}

}  // namespace veq::test
