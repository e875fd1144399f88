#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "jobs/leftover_watch.h"
#include "jobs/unique_fd.h"

namespace veq {

// A render's output while ffmpeg writes it. The program creates the file itself, without a
// name, in the folder of the file it will become (O_TMPFILE), and ffmpeg writes it only through
// the descriptor it inherits (/proc/self/fd/N), so no name exists that another user could swap
// for a link to somewhere else. It first holds the placeholder line. Only a finished render
// gets a name, made from that descriptor and checked to be that file; until then the name the
// user chose is never touched, and a failed, stopped or killed render leaves nothing.
//
// Names the program needs on the way live in a folder of its own beside the output
// (".veltrano-XXXXXX", mode 0700), where no one else may change them: a replaced file's new
// content is named there and moved over the old file in one step, and where the file system
// has no unnamed files the staged file waits there for the whole render, watched so that it
// goes should the program die.
class StagedOutput {
 public:
  // Why an output cannot be staged; the chosen name is left as it was.
  enum class Refusal {
    kNotAFile,     // the name is taken by a folder, a device, a pipe, ...
    kReadOnly,     // the name holds a file that may not be written
    kNameTooLong,  // the folder's file system cannot hold the name
    kCannotCreate  // the folder does not allow the staged file (reason: the system's words)
  };
  struct Problem {
    Refusal refusal = Refusal::kCannotCreate;
    std::string reason;  // "Permission denied", "No space left on device", ...
  };

  // Stages `outputPath`. A name that is a symbolic link of the user's own (or of root's)
  // stands for the link's target, which the render then replaces or creates while the link
  // stays; another user's link is a name like any other. Nothing, and the reason in
  // `problem`, when the output cannot be staged.
  static std::optional<StagedOutput> Create(const std::string& outputPath, Problem& problem);

  StagedOutput(StagedOutput&& other) noexcept;
  // Removes this staged file, if any, and takes the other's.
  StagedOutput& operator=(StagedOutput&& other) noexcept;
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;
  ~StagedOutput();

  // The staged file for the render line: "/proc/self/fd/N", readable and writable through
  // that path in this process and in a child that inherits Descriptor().
  const std::string& Path() const { return toolPath_; }
  int Descriptor() const { return file_.Get(); }
  // The items that tell ffmpeg the output's format ("-f", "wav"), which it would otherwise read
  // from the name (MuxerOptions); none for an extension no audio muxer claims.
  std::vector<std::string> FormatOptions() const;
  // The output's name as chosen, and the file the render replaces or creates: the same path,
  // or the target of the user's link by that name.
  const std::string& OutputPath() const { return outputPath_; }
  const std::string& FilePath() const { return filePath_; }
  // Whether that file existed when the staging began.
  bool OutputExisted() const { return outputExisted_; }

  enum class Move { kDone, kOutputExists, kFailed };
  // Gives the staged file the output's name. Without `replace` an output that exists by then
  // is kept (kOutputExists); a name that has meanwhile become a folder, a device or a read-only
  // file is never replaced (kFailed). A replaced file's owner and group (where this process may
  // set them), permissions and user extended attributes pass to the new one; a new file gets
  // the permissions the umask gives. On kFailed `error` says why. The staged file is removed
  // whenever it was not moved.
  Move MoveToOutput(bool replace, std::string& error);

 private:
  // A folder of this process's own beside the output; nothing when `name` is empty.
  struct OwnFolder {
    UniqueFd fd;
    std::string name;
    LeftoverWatch watch;  // removes the staged file in it, and it, should the program die
  };

  StagedOutput() = default;
  void Remove();
  bool HoldsThisFile(int folder, const std::string& name) const;
  // Makes and opens a folder of this process's own; the caller puts the file in it at once
  // (someone who may write the output's folder could remove it while it is empty), and watches
  // it when the file waits there for a whole render.
  bool MakeOwnFolder(OwnFolder& own) const;
  void WatchOwnFolder(OwnFolder& own) const;
  void RemoveOwnFolder(OwnFolder& own) const;
  bool KeepAttributes(const struct stat* replaced, std::string& error) const;
  Move LinkUnnamed(bool replace, std::string& error);
  Move MoveNamed(bool replace, std::string& error);

  std::string outputPath_;
  std::string filePath_;
  std::string folderPath_;  // the folder of filePath_, as a path, for the leftover watch
  std::string fileName_;    // the name of filePath_ in that folder
  UniqueFd folder_;         // that folder
  UniqueFd file_;           // the staged file, open for reading and writing
  std::string toolPath_;
  OwnFolder waiting_;  // where the staged file waits, when it cannot be unnamed
  mode_t newFileMode_ = 0644;
  bool outputExisted_ = false;
};

}  // namespace veq
