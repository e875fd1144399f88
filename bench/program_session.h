#pragma once

#include <filesystem>
#include <functional>

namespace veq {

class Form1;

namespace bench {

// Handles every pending event, deferred deletions included.
void ProcessEvents();

// Runs the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& done, int ms);

// Starts AppMain in the current program folder; the caller ends it with StopProgram.
Form1& StartProgram();
// Unloads every window of the program and waits until they are deleted, so the next start
// begins with a fresh process record.
void StopProgram();

// A temporary folder that stands in for the program's folder while it exists; it is removed
// with everything in it.
class TempProgramFolder {
 public:
  TempProgramFolder();
  ~TempProgramFolder();
  TempProgramFolder(const TempProgramFolder&) = delete;
  TempProgramFolder& operator=(const TempProgramFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The whole program started as AppMain starts it, in a temporary program folder, and
// stopped when the session ends.
class ProgramSession {
 public:
  ProgramSession();
  ~ProgramSession();
  ProgramSession(const ProgramSession&) = delete;
  ProgramSession& operator=(const ProgramSession&) = delete;

  Form1& form() const { return *form_; }
  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  TempProgramFolder folder_;
  Form1* form_ = nullptr;
};

}  // namespace bench
}  // namespace veq
