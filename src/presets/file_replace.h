#pragma once

#include <string>

namespace veq {

// What a replacement did: the new content is in place, or why the old one stays.
struct FileReplaceResult {
  bool replaced = false;
  std::string reason;  // when not replaced, in a few words: "disk full", "read-only file", ...
};

// Replaces the whole content of `path` so that a failure never leaves it half written:
// the bytes go to a new file in the same folder, which is then renamed over the old
// one (a symbolic link is followed and stays a link). An existing file keeps its
// permissions and, where the process may set it, its owner. A file or folder whose
// permission bits allow no writing counts as read-only, for the superuser too, and
// nothing is written; a path that holds something other than a file is not replaced.
//
// Where the folder is read-only but the file itself may be written, and for a file with more
// than one name (hard links), which all must see the new content, the file is rewritten in
// place instead: the space for the new content is reserved first, so that a full disk fails
// before the first byte changes.
FileReplaceResult ReplaceFileContent(const std::string& path, const std::string& bytes);

// Writes `bytes` into a new file at `path` and never replaces anything: when something is
// there already, nothing is written and the reason is "exists". A file left half written by a
// failure is removed (it was this call's own).
FileReplaceResult WriteNewFile(const std::string& path, const std::string& bytes);

// Whether this process may write into the folder `path`, or write the regular file `path`,
// by the rule above (the permission bits count for the superuser too).
bool IsWritableFolder(const std::string& path);
bool IsWritableFile(const std::string& path);

}  // namespace veq
