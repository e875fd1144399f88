#include "presets/file_replace.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace veq {

namespace fs = std::filesystem;

namespace {

bool HasWriteBit(fs::perms p) {
  constexpr fs::perms anyWrite =
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  return (p & anyWrite) != fs::perms::none;
}

// Creates a new, empty file next to `target` with a name nobody else uses.
std::FILE* CreateSibling(const fs::path& target, fs::path& created) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(random()));
    fs::path candidate = target;
    candidate.replace_filename("." + target.filename().string() + suffix);
    // "x": fails instead of opening a file that already exists.
    if (std::FILE* file = std::fopen(candidate.c_str(), "wbx")) {
      created = candidate;
      return file;
    }
  }
  return nullptr;
}

}  // namespace

bool ReplaceFileContent(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  fs::path target = path;
  if (fs::is_symlink(target, ec)) {
    fs::path resolved = fs::canonical(target, ec);
    if (!ec) target = resolved;
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const fs::file_status folderStatus = fs::status(folder, ec);
  if (ec || !fs::is_directory(folderStatus) || !HasWriteBit(folderStatus.permissions())) {
    return false;
  }

  const fs::file_status oldStatus = fs::status(target, ec);
  const bool exists = !ec && fs::exists(oldStatus);
  if (exists) {
    if (!fs::is_regular_file(oldStatus) || !HasWriteBit(oldStatus.permissions())) return false;
    // Opening for appending writes nothing but fails where the user may not write.
    std::ofstream probe(target, std::ios::binary | std::ios::app);
    if (!probe) return false;
  }

  fs::path temporary;
  std::FILE* file = CreateSibling(target, temporary);
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  bool ok = std::fclose(file) == 0 && written;
  std::error_code step;
  if (ok && exists) {
    fs::permissions(temporary, oldStatus.permissions(), step);
    ok = !step;
  }
  if (ok) {
    fs::rename(temporary, target, step);
    ok = !step;
  }
  if (!ok) {
    fs::remove(temporary, step);
    return false;
  }
  return true;
}

}  // namespace veq
