#include "platform/program_folder.h"

#include <filesystem>
#include <system_error>

namespace veq {
namespace {

std::string& Override() {
  static std::string folder;
  return folder;
}

}  // namespace

std::string ProgramFolder() {
  if (!Override().empty()) return Override();
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path(error).string();
  return executable.parent_path().string();
}

void SetProgramFolder(const std::string& folder) {
  std::string trimmed = folder;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  Override() = trimmed;
}

}  // namespace veq
