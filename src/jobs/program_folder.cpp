#include "jobs/program_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace veq {

std::string ProgramFolder() {
  namespace fs = std::filesystem;
  std::error_code error;
  std::string folder;
  const char* variable = std::getenv(kProgramFolderVariable);
  if (variable != nullptr && *variable != '\0') {
    const fs::path absolute = fs::absolute(variable, error);
    folder = error ? std::string(variable) : absolute.string();
  } else {
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    folder = error ? fs::current_path(error).string() : executable.parent_path().string();
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace veq
