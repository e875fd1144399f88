#include "presets/profile_file.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "presets/file_replace.h"

namespace veq {

namespace {

// One line of the file as it stands: its text and its own line end ("\r\n", "\n", or
// nothing for a last line without one), so that untouched lines are written back as read.
struct Line {
  std::string text;
  std::string end;
};

struct Profile {
  std::vector<Line> lines;
};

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

Profile Load(const std::string& path) {
  Profile profile;
  std::ifstream in(path, std::ios::binary);
  if (!in) return profile;
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t newline = bytes.find('\n', start);
    if (newline == std::string::npos) {
      profile.lines.push_back({bytes.substr(start), ""});
      break;
    }
    std::size_t textEnd = newline;
    if (textEnd > start && bytes[textEnd - 1] == '\r') --textEnd;
    profile.lines.push_back(
        {bytes.substr(start, textEnd - start), bytes.substr(textEnd, newline + 1 - textEnd)});
    start = newline + 1;
  }
  return profile;
}

std::string Join(const std::vector<Line>& lines) {
  std::string bytes;
  for (const Line& line : lines) bytes.append(line.text).append(line.end);
  return bytes;
}

std::string LineEndOf(const Profile& profile) {
  for (const Line& line : profile.lines) {
    if (!line.end.empty()) return line.end;
  }
  return "\n";
}

// Where a section and a key stand in the file; indexes into the line list.
struct Location {
  std::optional<std::size_t> header;
  std::optional<std::size_t> key;
  std::size_t lastEntry = 0;  // the header or the section's last key line
};

Location Find(const Profile& profile, std::string_view section, std::string_view key) {
  Location where;
  for (std::size_t i = 0; i < profile.lines.size(); ++i) {
    const std::string_view text = profile.lines[i].text;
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

std::string Limit(std::string_view text) {
  return std::string(text.substr(0, kProfileValueLimit));
}

}  // namespace

std::string ReadProfileString(std::string_view section, std::string_view key,
                              std::string_view fallback, const std::string& path) {
  const Profile profile = Load(path);
  const Location where = Find(profile, section, key);
  if (!where.key) return Limit(fallback);
  return Limit(KeyEntry(profile.lines[*where.key].text)->value);
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path) {
  // A line break would split the entry and change the meaning of the lines after it.
  for (std::string_view part : {section, key, value}) {
    if (part.find_first_of("\r\n") != std::string_view::npos) return false;
  }
  Profile profile = Load(path);
  const std::string lineEnd = LineEndOf(profile);
  const std::string entry = std::string(key) + "=" + std::string(value);
  const Location where = Find(profile, section, key);
  if (where.key) {
    profile.lines[*where.key].text = entry;
  } else {
    std::size_t insertAt = profile.lines.size();
    std::vector<Line> added;
    if (where.header) {
      insertAt = where.lastEntry + 1;
    } else {
      added.push_back({"[" + std::string(section) + "]", lineEnd});
    }
    added.push_back({entry, lineEnd});
    if (insertAt > 0 && profile.lines[insertAt - 1].end.empty()) {
      profile.lines[insertAt - 1].end = lineEnd;
    }
    profile.lines.insert(profile.lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                         added.begin(), added.end());
  }
  return ReplaceFileContent(path, Join(profile.lines));
}

bool DeleteProfileKey(std::string_view section, std::string_view key, const std::string& path) {
  Profile profile = Load(path);
  const Location where = Find(profile, section, key);
  if (!where.key) return true;
  profile.lines.erase(profile.lines.begin() + static_cast<std::ptrdiff_t>(*where.key));
  return ReplaceFileContent(path, Join(profile.lines));
}

}  // namespace veq
