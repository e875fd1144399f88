#include "support/staged_files.h"

namespace veq::test {

namespace {

constexpr std::string_view kPrefix = ".veltrano-";

}  // namespace

bool IsStagedFileOf(const std::string& item, const std::filesystem::path& output) {
  const std::filesystem::path path(item);
  const std::string name = path.filename().string();
  const std::string extension = output.extension().string();
  return path.parent_path() == output.parent_path() && name.rfind(kPrefix, 0) == 0 &&
         name.size() == kPrefix.size() + 6 + extension.size() &&
         name.substr(kPrefix.size() + 6) == extension;
}

std::vector<std::filesystem::path> StagedFilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> staged;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().filename().string().rfind(kPrefix, 0) == 0) staged.push_back(entry.path());
  }
  return staged;
}

}  // namespace veq::test
