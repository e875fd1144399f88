#pragma once

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace veq::test {

// A fresh folder whose file system keeps user extended attributes: under the system's
// temporary folder when that one does, else on a tmpfs mounted for the purpose (root only).
// `path()` is empty where neither can be had.
class AttributeFolder {
 public:
  AttributeFolder();
  ~AttributeFolder();
  AttributeFolder(const AttributeFolder&) = delete;
  AttributeFolder& operator=(const AttributeFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  TempDir dir_;
  std::filesystem::path mounted_;
  std::filesystem::path path_;
};

// The value of a file's extended attribute, or "(none)".
std::string AttributeOf(const std::filesystem::path& file, const std::string& name);

}  // namespace veq::test
