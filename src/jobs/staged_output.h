#pragma once

#include <optional>
#include <string>

#include "jobs/leftover_watch.h"

namespace veq {

// A render's output while ffmpeg writes it: a hidden file in the output's folder that keeps
// the output's extension (the tool picks the format from it) and first holds the placeholder
// line, given the output's name only once the render has succeeded. Until then the name the
// user chose is never touched: a failed, stopped or interrupted render removes only the staged
// file, and so does the watch when the program is killed.
class StagedOutput {
 public:
  // Why an output cannot be staged; the chosen name is left as it was.
  enum class Refusal {
    kNotAFile,     // the name is taken by a folder, a device, a pipe, ...
    kReadOnly,     // the name holds a file that may not be written
    kNameTooLong,  // the folder's file system cannot hold the name, or the staged name beside it
    kCannotCreate  // the folder does not allow the staged file (reason: the system's words)
  };
  struct Problem {
    Refusal refusal = Refusal::kCannotCreate;
    std::string reason;  // "Permission denied", "No space left on device", ...
  };

  // Stages `outputPath` with the permissions of the file it would replace, or those a new file
  // gets. Nothing, and the reason in `problem`, when the output cannot be staged.
  static std::optional<StagedOutput> Create(const std::string& outputPath, Problem& problem);

  StagedOutput(StagedOutput&& other) noexcept;
  // Removes this staged file, if any, and takes the other's.
  StagedOutput& operator=(StagedOutput&& other) noexcept;
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;
  ~StagedOutput();

  // The staged file, for the render line.
  const std::string& Path() const { return path_; }
  const std::string& OutputPath() const { return outputPath_; }
  // Whether the output's name held a file when the staging began.
  bool OutputExisted() const { return outputExisted_; }

  enum class Move { kDone, kOutputExists, kFailed };
  // Gives the staged file the output's name. Without `replace` an output that exists by then
  // is kept (kOutputExists); a name that has meanwhile become a folder, a device or a read-only
  // file is never replaced (kFailed). On kFailed `error` says why. The staged file is removed
  // whenever it was not moved.
  Move MoveToOutput(bool replace, std::string& error);

 private:
  StagedOutput(std::string outputPath, std::string path, bool outputExisted)
      : outputPath_(std::move(outputPath)), path_(std::move(path)), outputExisted_(outputExisted) {}
  void Remove();

  std::string outputPath_;
  std::string path_;  // empty once moved or removed
  bool outputExisted_ = false;
  LeftoverWatch watch_;
};

}  // namespace veq
