#include "support/tool_recorder.h"

#include <stdexcept>

#include "support/process_census.h"
#include "support/staged_files.h"
#include "support/temp_dir.h"
#include "support/tool_front_end.h"

namespace veq::test {

ToolRecorder::ToolRecorder(const std::filesystem::path& folder,
                           const std::filesystem::path& logFolder,
                           const std::vector<std::string>& tools)
    : logFolder_(logFolder) {
  for (const std::string& tool : tools) {
    // The count first, so that the calls can be told apart in one NUL-separated log, and the
    // whole call in one write, as tools run at once append to it. An item that names a
    // descriptor is written as the file it is open on.
    const std::string log = ShellQuoted((logFolder_ / tool).string());
    WriteToolFrontEnd(folder, tool,
                      "items=(\"$(($# + 1))\" \"$0\")\n"
                      "for item in \"$@\"; do\n"
                      "  case $item in\n"
                      "    /proc/self/fd/[0-9]*) items+=(\"" +
                          DescriptorOf("") +
                          "$(readlink -- \"$item\")\") ;;\n"
                          "    *) items+=(\"$item\") ;;\n"
                          "  esac\n"
                          "done\n"
                          "printf '%s\\0' \"${items[@]}\" >> " +
                          log + "\nexec \"$REAL\" \"$@\"");
  }
}

std::vector<std::vector<std::string>> ToolRecorder::Calls(const std::string& tool) const {
  const std::vector<std::string> items = SplitAtNul(ReadFileBytes(logFolder_ / tool));
  std::vector<std::vector<std::string>> calls;
  for (size_t i = 0; i < items.size();) {
    const size_t count = std::stoul(items[i]);
    if (i + 1 + count > items.size()) throw std::runtime_error("truncated log of " + tool);
    calls.emplace_back(items.begin() + static_cast<long>(i) + 1,
                       items.begin() + static_cast<long>(i + 1 + count));
    i += 1 + count;
  }
  return calls;
}

}  // namespace veq::test
