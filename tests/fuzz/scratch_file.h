#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

#include "fuzz/fuzz_check.h"

namespace veq::fuzz {

// A preset file in a private temporary folder, reused by every run of a target and
// removed with its folder when the process ends.
class ScratchFile {
 public:
  ScratchFile() {
    char pattern[] = "/tmp/veq-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    Require(made != nullptr, "a scratch folder");
    folder_ = made;
    path_ = folder_ + "/AppPresets.ini";
  }
  ~ScratchFile() {
    std::remove(path_.c_str());
    rmdir(folder_.c_str());
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

}  // namespace veq::fuzz
