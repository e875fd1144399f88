#include "support/attribute_folder.h"

#include <sys/mount.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace veq::test {

namespace {

bool KeepsUserAttributes(const std::filesystem::path& folder) {
  const std::filesystem::path probe = folder / "probe";
  WriteFileBytes(probe, "");
  const bool keeps = setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
  std::filesystem::remove(probe);
  return keeps;
}

}  // namespace

AttributeFolder::AttributeFolder() {
  const std::filesystem::path folder = dir_ / "folder";
  std::filesystem::create_directory(folder);
  if (KeepsUserAttributes(folder)) {
    path_ = folder;
    return;
  }
  if (geteuid() == 0 && mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=8m") == 0) {
    mounted_ = folder;
    if (KeepsUserAttributes(folder)) path_ = folder;
  }
}

AttributeFolder::~AttributeFolder() {
  if (!mounted_.empty()) umount2(mounted_.c_str(), MNT_DETACH);
}

std::string AttributeOf(const std::filesystem::path& file, const std::string& name) {
  char value[256];
  const ssize_t length = getxattr(file.c_str(), name.c_str(), value, sizeof value);
  return length < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(length));
}

}  // namespace veq::test
