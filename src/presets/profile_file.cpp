#include "presets/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace veq {

namespace {

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::string_view> SectionName(std::string_view text) {
  text = Trim(text);
  if (text.empty() || text.front() != '[') return std::nullopt;
  text.remove_prefix(1);
  return Trim(text.substr(0, text.find(']')));
}

struct Entry {
  std::string_view key;
  std::string_view value;
};

std::optional<Entry> KeyEntry(std::string_view text) {
  text = Trim(text);
  if (text.empty() || text.front() == ';' || text.front() == '#' || text.front() == '[') {
    return std::nullopt;
  }
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return Entry{Trim(text.substr(0, equals)), Trim(text.substr(equals + 1))};
}

std::string Limit(std::string_view text) {
  return std::string(text.substr(0, kProfileValueLimit));
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The whole content of `path`: empty for a missing file, and `error` says why a file
// that is there could not be read.
std::string ReadWholeFile(const std::string& path, std::string& error) {
  // Not blocking: a FIFO in the file's place must not hang the window.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) error = std::strerror(errno);
    return {};
  }
  std::string bytes;
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    error = std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    error = std::strerror(EISDIR);
  } else if (!S_ISREG(status.st_mode)) {
    error = "Not a regular file";
  } else if ((status.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) == 0) {
    error = std::strerror(EACCES);
  } else {
    char buffer[8192];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error = std::strerror(errno);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  if (!error.empty()) bytes.clear();
  return bytes;
}

}  // namespace

// Where a section and a key stand in the file; indexes into the line list.
struct ProfileFile::Location {
  std::optional<std::size_t> header;
  std::optional<std::size_t> key;
  std::size_t lastEntry = 0;  // the header or the section's last key line
};

ProfileFile::ProfileFile(const std::string& path) {
  const std::string content = ReadWholeFile(path, readError_);
  std::string_view bytes = content;
  if (bytes.starts_with(kByteOrderMark)) {
    byteOrderMark_ = kByteOrderMark;
    bytes.remove_prefix(kByteOrderMark.size());
  }
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines_.push_back({std::string(bytes.substr(start)), ""});
      break;
    }
    const std::size_t endLength = bytes.substr(end, 2) == "\r\n" ? 2 : 1;
    lines_.push_back(
        {std::string(bytes.substr(start, end - start)), std::string(bytes.substr(end, endLength))});
    start = end + endLength;
  }
}

std::string ProfileFile::Bytes() const {
  std::string bytes = byteOrderMark_;
  for (const Line& line : lines_) bytes.append(line.text).append(line.end);
  return bytes;
}

std::string ProfileFile::LineEnd() const {
  for (const Line& line : lines_) {
    if (!line.end.empty()) return line.end;
  }
  return "\n";
}

ProfileFile::Location ProfileFile::Find(std::string_view section, std::string_view key) const {
  Location where;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::string_view text = lines_[i].text;
    if (const auto name = SectionName(text)) {
      if (where.header) break;  // the end of the first matching section
      if (EqualsNoCase(*name, section)) where.header = where.lastEntry = i;
      continue;
    }
    if (!where.header) continue;
    if (const auto entry = KeyEntry(text)) {
      where.lastEntry = i;
      if (!where.key && EqualsNoCase(entry->key, key)) where.key = i;
    }
  }
  return where;
}

std::string ProfileFile::Value(std::string_view section, std::string_view key,
                               std::string_view fallback) const {
  const Location where = Find(section, key);
  if (!where.key) return Limit(fallback);
  return Limit(KeyEntry(lines_[*where.key].text)->value);
}

bool ProfileFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  for (std::string_view part : {section, key, value}) {
    if (part.find_first_of("\r\n") != std::string_view::npos) return false;
  }
  const std::string lineEnd = LineEnd();
  const std::string entry = std::string(key) + "=" + std::string(value);
  const Location where = Find(section, key);
  if (where.key) {
    lines_[*where.key].text = entry;
    return true;
  }
  std::size_t insertAt = lines_.size();
  std::vector<Line> added;
  if (where.header) {
    insertAt = where.lastEntry + 1;
  } else {
    std::string header = "[";
    header += section;
    header += ']';
    added.push_back({std::move(header), lineEnd});
  }
  added.push_back({entry, lineEnd});
  if (insertAt > 0 && lines_[insertAt - 1].end.empty()) lines_[insertAt - 1].end = lineEnd;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), added.begin(), added.end());
  return true;
}

void ProfileFile::Delete(std::string_view section, std::string_view key) {
  const Location where = Find(section, key);
  if (where.key) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*where.key));
}

std::string ReadProfileString(std::string_view section, std::string_view key,
                              std::string_view fallback, const std::string& path) {
  return ProfileFile(path).Value(section, key, fallback);
}

}  // namespace veq
