#include "support/tool_front_end.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "support/temp_dir.h"

namespace veq::test {

std::optional<std::filesystem::path> FindOnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / tool;
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (candidate.is_absolute() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::string ShellQuoted(const std::string& text) {
  // Single quotes, with each quote in the text closed, escaped and reopened.
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

void WriteToolFrontEnd(const std::filesystem::path& folder, const std::string& tool,
                       const std::string& body) {
  const std::optional<std::filesystem::path> real = FindOnPath(tool);
  if (!real) throw std::runtime_error(tool + " is not on PATH");
  const std::filesystem::path script = folder / tool;
  WriteFileBytes(script, "#!/bin/bash\nREAL=" + ShellQuoted(real->string()) + "\n" + body + "\n");
  chmod(script.c_str(), 0755);
}

}  // namespace veq::test
