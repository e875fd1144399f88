#pragma once

#include <optional>
#include <string>

namespace veq {

// A render's output while the tool writes it: a hidden file in the output folder that keeps
// the output's extension (the tool picks the format from it), moved to the output's name only
// once the render has succeeded. Whatever happens before that, the output's name is never
// touched and the staged file is removed.
class StagedOutput {
 public:
  // Creates the empty staged file for `outputPath`, with the permissions a new file gets.
  // Nothing, and the reason in `error`, when the folder does not allow it.
  static std::optional<StagedOutput> Create(const std::string& outputPath, std::string& error);

  StagedOutput(StagedOutput&& other) noexcept;
  StagedOutput& operator=(StagedOutput&&) = delete;
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;
  ~StagedOutput();

  const std::string& Path() const { return path_; }

  enum class Move { Done, OutputExists, Failed };
  // Gives the staged file the output's name. Without `replace` an output that exists by then
  // is kept (OutputExists) and the staged file removed. On Failed, `error` says why.
  Move MoveToOutput(bool replace, std::string& error);

 private:
  StagedOutput(std::string outputPath, std::string path)
      : outputPath_(std::move(outputPath)), path_(std::move(path)) {}

  std::string outputPath_;
  std::string path_;  // empty once moved or removed
};

}  // namespace veq
