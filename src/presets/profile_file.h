#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veq {

// A small store for INI-style profile files that behaves like the classic profile
// functions: "[Section]" lines, "key=value" lines, section and key names matched
// without regard to ASCII case, the first matching section and key win, and every
// line a call does not touch is kept byte for byte (comments, blank lines, other
// sections, their line ends). Lines starting with ';' or '#' are comments.
//
// Line ends: files are read with LF or CR LF. Lines that a write adds use the line
// end of the file's first line; a new file gets LF.

// A read hands back at most this many characters, as a 1024-character buffer would.
inline constexpr std::size_t kProfileValueLimit = 1023;

// The value of `key` in `section` with surrounding blanks trimmed, or `fallback` when
// the file, the section or the key is missing. Both are cut to kProfileValueLimit.
std::string ReadProfileString(std::string_view section, std::string_view key,
                              std::string_view fallback, const std::string& path);

// Creates or replaces `key` in `section`, creating the file and the section as needed.
// Returns false and leaves the file as it was when it cannot be written.
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path);

// Removes `key` from `section`; the section line stays. A missing file, section or key
// is left as it is and counts as success.
bool DeleteProfileKey(std::string_view section, std::string_view key, const std::string& path);

}  // namespace veq
