#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace veq::test {

// Puts recording front ends of the real tools into a folder: each writes the argument list it
// was started with into a log outside that folder and then runs the real tool with it.
class ToolRecorder {
 public:
  ToolRecorder(const std::filesystem::path& folder, const std::filesystem::path& logFolder,
               const std::vector<std::string>& tools);

  // Every start of the tool so far, each as its full argument list (program first), with an
  // item that names a descriptor (/proc/self/fd/N) as DescriptorOf gives the file it is open on.
  std::vector<std::vector<std::string>> Calls(const std::string& tool) const;

 private:
  std::filesystem::path logFolder_;
};

}  // namespace veq::test
