#include "presets/preset_file_location.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "presets/file_replace.h"

namespace veq {

namespace fs = std::filesystem;

namespace {

// The user's configuration folder.
std::string ConfigHome() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  std::string folder = home != nullptr && home[0] != '\0' ? home : "";
  if (folder.empty()) {
    if (const passwd* entry = getpwuid(geteuid())) folder = entry->pw_dir;
  }
  return folder + "/.config";
}

}  // namespace

PresetFileLocation LocatePresetFile(const std::string& programFolder) {
  const std::string beside = programFolder + "/" + kPresetFileName;
  if (IsWritableFolder(programFolder) || IsWritableFile(beside)) return {beside, ""};
  return {ConfigHome() + "/veltrano-eq/" + kPresetFileName, beside};
}

std::string PresetReadPath(const std::string& path, const std::string& startingFile) {
  struct stat status {};
  if (startingFile.empty() || lstat(path.c_str(), &status) == 0) return path;
  return startingFile;
}

std::string MakeFolderFor(const std::string& file) {
  const fs::path folder = fs::path(file).parent_path();
  std::error_code error;
  if (fs::is_directory(folder, error)) return {};
  fs::path made;
  for (const fs::path& part : folder) {
    made /= part;
    if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return std::strerror(errno);
  }
  if (!fs::is_directory(folder, error)) return std::strerror(ENOTDIR);
  return {};
}

}  // namespace veq
