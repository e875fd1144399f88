#pragma once

#include <string>

namespace veq {

// Replaces the whole content of `path` so that a failure never leaves it half written:
// the bytes go to a new file in the same folder, which is then renamed over the old
// one (a symbolic link is followed and stays a link). An existing file keeps its
// permissions. A file or folder whose permission bits allow no writing counts as
// read-only, for the superuser too, and nothing is written. Returns whether the new
// content is in place.
bool ReplaceFileContent(const std::string& path, const std::string& bytes);

}  // namespace veq
