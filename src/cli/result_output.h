#pragma once

#include <string>
#include <string_view>

namespace veq {

// Standard output as the command line writes its results to it: every write is checked, so a
// result that did not get there (a full disk, a closed pipe's end) is known and said, never
// taken for written.
class ResultOutput {
 public:
  explicit ResultOutput(int fd);

  // Writes the whole text; false when it, or an earlier text, could not be written (after a
  // failure nothing more is tried).
  bool Write(std::string_view text);
  // Why a write failed ("No space left on device"); empty while every text got through.
  const std::string& Error() const { return error_; }

 private:
  int fd_;
  std::string error_;
};

// Whether a descriptor is open.
bool IsOpenDescriptor(int fd);

}  // namespace veq
