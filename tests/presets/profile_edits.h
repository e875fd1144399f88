#pragma once

#include <string>
#include <string_view>

#include "presets/file_replace.h"
#include "presets/profile_file.h"

namespace veq::test {

// One edit of a profile file on disk, as the classic profile functions make it: read,
// changed in memory, and the whole file replaced. False when the edit is refused or the
// file cannot be read or replaced; the file is then as it was.
inline bool WriteProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& path) {
  ProfileFile file(path);
  return file.ReadError().empty() && file.Write(section, key, value) &&
         ReplaceFileContent(path, file.Bytes()).replaced;
}

inline bool DeleteProfileKey(std::string_view section, std::string_view key,
                             const std::string& path) {
  ProfileFile file(path);
  if (!file.ReadError().empty()) return false;
  const std::string before = file.Bytes();
  file.Delete(section, key);
  // Like the profile function, a deletion that changes nothing writes nothing.
  return file.Bytes() == before || ReplaceFileContent(path, file.Bytes()).replaced;
}

}  // namespace veq::test
