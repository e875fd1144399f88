#include "cli/cli_program_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace veq {

std::string CliProgramFolder() {
  const char* variable = std::getenv(kProgramFolderVariable);
  std::string folder;
  if (variable != nullptr && *variable != '\0') {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(variable, error);
    folder = error ? std::string(variable) : absolute.string();
  } else {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    folder =
        error ? std::filesystem::current_path(error).string() : executable.parent_path().string();
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace veq
