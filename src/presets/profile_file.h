#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veq {

// A small store for INI-style profile files that behaves like the classic profile
// functions: "[Section]" lines, "key=value" lines, section and key names matched
// without regard to ASCII case, the first matching section and key win, and every
// line an edit does not touch is kept byte for byte (comments, blank lines, other
// sections, their line ends). Lines starting with ';' or '#' are comments.
//
// The file is read as a text editor shows it: lines end in LF, CR LF or a lone CR, and a
// UTF-8 byte-order mark at the start is no part of the first line (it is written back as
// it was). Lines that an edit adds use the line end of the file's first line; a new file
// gets LF.

// A read hands back at most this many characters, as a 1024-character buffer would.
inline constexpr std::size_t kProfileValueLimit = 1023;

// A profile file read into memory, edited there and written back whole (Bytes), so that
// several edits reach the disk in one replacement of the file.
class ProfileFile {
 public:
  // Reads `path`. A missing file reads as empty; so does one that cannot be read (a
  // folder, not a regular file, no permission), and ReadError then says why. A file whose
  // permission bits allow no reading counts as unreadable, for the superuser too.
  explicit ProfileFile(const std::string& path);

  // Why the file could not be read, in the system's words; empty when it was read or is
  // missing.
  const std::string& ReadError() const { return readError_; }

  // The value of `key` in `section` with surrounding blanks trimmed, or `fallback` when
  // the section or the key is missing. Both are cut to kProfileValueLimit.
  std::string Value(std::string_view section, std::string_view key,
                    std::string_view fallback) const;

  // Creates or replaces `key` in `section`, creating the section as needed. A name or
  // value holding a line break would split the entry: it is refused (false) and nothing
  // changes.
  bool Write(std::string_view section, std::string_view key, std::string_view value);

  // Removes `key` from `section`; the section line stays. A missing section or key
  // changes nothing.
  void Delete(std::string_view section, std::string_view key);

  // The file's content as edited.
  std::string Bytes() const;

 private:
  // One line: its text and its own line end ("\r\n", "\n", "\r", or nothing for a last
  // line without one), so that untouched lines are written back as read.
  struct Line {
    std::string text;
    std::string end;
  };
  struct Location;

  Location Find(std::string_view section, std::string_view key) const;
  std::string LineEnd() const;

  std::string byteOrderMark_;
  std::vector<Line> lines_;
  std::string readError_;
};

// The value of `key` in `section` of the file at `path`, as ProfileFile::Value gives it;
// `fallback` when the file is missing or cannot be read.
std::string ReadProfileString(std::string_view section, std::string_view key,
                              std::string_view fallback, const std::string& path);

}  // namespace veq
