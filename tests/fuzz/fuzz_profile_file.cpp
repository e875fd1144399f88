// Fuzzes the INI store on whole files: a read of any file, a write into it and a
// deletion, checking that only the written entry changes, and the whole file replaced on
// disk reading back the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_file.h"
#include "presets/file_replace.h"
#include "presets/profile_file.h"

namespace {

using veq::fuzz::Require;

// No value can hold a line end, so this fallback tells a missing key from any value.
constexpr std::string_view kMissing = "\n";

struct Line {
  std::string text;
  std::string end;
  bool operator==(const Line&) const = default;
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The lines as a text editor shows them: ended by LF, CR LF or a lone CR. `bytes` start after
// the byte-order mark, if the file has one; a second mark belongs to the first line.
std::vector<Line> SplitLines(std::string_view bytes) {
  std::vector<Line> lines;
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') {
      text += c;
      continue;
    }
    const bool crlf = c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
    lines.push_back({text, crlf ? "\r\n" : std::string(1, c)});
    text.clear();
    if (crlf) ++i;
  }
  if (!text.empty()) lines.push_back({text, ""});
  return lines;
}

std::string MarkOf(std::string_view bytes) {
  return bytes.starts_with(kByteOrderMark) ? std::string(kByteOrderMark) : std::string();
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A section or key name that its own line gives back: no line end, no character that
// ends or starts something else on that line, no blanks around it.
std::string ConsumeName(FuzzedDataProvider& provider, std::string_view forbidden) {
  std::string name = provider.ConsumeRandomLengthString(16);
  std::erase_if(name, [&](char c) { return forbidden.find(c) != std::string_view::npos; });
  name = std::string(Trim(name));
  if (!name.empty() && (name.front() == ';' || name.front() == '#' || name.front() == '[')) {
    name.front() = 'k';
  }
  return name;
}

std::string Join(const std::vector<Line>& lines, std::size_t from, std::size_t to) {
  std::string bytes;
  for (std::size_t i = from; i < to; ++i) bytes += lines[i].text + lines[i].end;
  return bytes;
}

// `afterBytes` must be `before` with the key's line replaced by `entry`, or with the
// entry (and its section line, at the end) added and every other byte kept, `mark` first.
void CheckEdit(const std::string& mark, const std::vector<Line>& before,
               std::string_view afterBytes, const std::string& section, const std::string& entry,
               bool found) {
  Require(afterBytes.starts_with(mark), "a byte-order mark stays first");
  afterBytes.remove_prefix(mark.size());
  const std::vector<Line> after = SplitLines(afterBytes);
  std::size_t same = 0;
  while (same < before.size() && same < after.size() && before[same] == after[same]) ++same;
  if (found) {
    Require(after.size() == before.size(), "a replaced key adds no line");
    if (same == after.size()) return;  // the line already read so
    Require(after[same].text == entry && after[same].end == before[same].end,
            "the key line holds the new entry and keeps its line end");
    for (std::size_t i = same + 1; i < after.size(); ++i) {
      Require(after[i] == before[i], "lines after the replaced key are kept");
    }
    return;
  }
  std::string lineEnd = "\n";
  for (const Line& line : before) {
    if (!line.end.empty()) {
      lineEnd = line.end;
      break;
    }
  }
  // The new lines go where the files start to differ, or one line later when the line
  // before them was an unended last line that the write gave a line end.
  bool matched = false;
  for (std::size_t insertAt = same; insertAt <= same + 1 && insertAt <= before.size(); ++insertAt) {
    std::string expected = Join(before, 0, insertAt);
    if (insertAt > 0 && before[insertAt - 1].end.empty()) expected += lineEnd;
    const std::string rest = entry + lineEnd + Join(before, insertAt, before.size());
    matched = matched || afterBytes == expected + rest ||
              (insertAt == before.size() &&
               afterBytes == expected + "[" + section + "]" + lineEnd + rest);
  }
  Require(matched, "a new entry is added and every other byte kept");
}

// `after` is `before` without one line that holds `entry`: a line starting at the start of
// the text (`first`) or after a line end, ended by a line end or by the end of the file.
bool RemovesOneEntryLine(std::string_view before, std::string_view after, std::size_t first,
                         std::string_view entry) {
  for (std::size_t at = before.find(entry, first); at != std::string_view::npos;
       at = before.find(entry, at + 1)) {
    if (at != first && before[at - 1] != '\r' && before[at - 1] != '\n') continue;
    const std::string_view rest = before.substr(at + entry.size());
    for (const std::string_view end : {"\r\n", "\r", "\n", ""}) {
      if (!rest.starts_with(end) || (end.empty() && !rest.empty())) continue;
      const std::size_t length = entry.size() + end.size();
      if (after.size() + length == before.size() && after.substr(0, at) == before.substr(0, at) &&
          after.substr(at) == before.substr(at + length)) {
        return true;
      }
    }
  }
  return false;
}

// The same lines with every line end spelled LF, CR LF or a lone CR, or after a byte-order
// mark, read the same values and are written back as they were read.
void CheckSpellings(const std::string& file, const std::string& section,
                    const std::vector<std::pair<std::string, std::string>>& values) {
  static const veq::fuzz::ScratchFile scratch;
  const std::string mark = MarkOf(file);
  std::vector<std::string> spellings;
  for (const std::string_view end : {"\n", "\r\n", "\r"}) {
    std::string bytes = mark;
    for (const Line& line : SplitLines(std::string_view(file).substr(mark.size()))) {
      bytes += line.text + (line.end.empty() ? "" : std::string(end));
    }
    spellings.push_back(bytes);
  }
  if (mark.empty()) spellings.push_back(std::string(kByteOrderMark) + file);
  for (const std::string& bytes : spellings) {
    WriteBytes(scratch.path(), bytes);
    const veq::ProfileFile profile(scratch.path());
    Require(profile.Bytes() == bytes, "every spelling is written back as read");
    for (const auto& [key, value] : values) {
      Require(profile.Value(section, key, kMissing) == value,
              "the line ends and the mark do not change a value");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const veq::fuzz::ScratchFile scratch;
  const std::string& path = scratch.path();
  FuzzedDataProvider provider(data, size);
  const std::string section = ConsumeName(provider, "]\r\n");
  const std::string key = ConsumeName(provider, "=\r\n");
  const std::string otherKey = ConsumeName(provider, "=\r\n");
  const std::string value = provider.ConsumeRandomLengthString(2048);
  const std::string file = provider.ConsumeRemainingBytesAsString();
  WriteBytes(path, file);

  veq::ProfileFile profile(path);
  Require(profile.ReadError().empty() && profile.Bytes() == file, "a file reads whole");
  const std::string old = profile.Value(section, key, kMissing);
  const bool found = old != kMissing;
  if (found) {
    Require(old.size() <= veq::kProfileValueLimit, "a read is cut to the buffer size");
    Require(old.find_first_of("\r\n") == std::string::npos, "a value ends at its line end");
    Require(old == Trim(old), "a value has no blanks around it");
  }
  const std::string other = profile.Value(section, otherKey, kMissing);
  CheckSpellings(file, section, {{key, old}, {otherKey, other}});

  const bool written = profile.Write(section, key, value);
  const std::string afterWrite = profile.Bytes();
  if (value.find_first_of("\r\n") != std::string::npos) {
    Require(!written && afterWrite == file, "a value with a line end is refused untouched");
    return 0;
  }
  Require(written, "a value without a line end is written");
  Require(veq::ReplaceFileContent(path, afterWrite).replaced && ReadBytes(path) == afterWrite,
          "the edited file replaces the old one");
  const std::string expected(Trim(value).substr(0, veq::kProfileValueLimit));
  Require(veq::ReadProfileString(section, key, kMissing, path) == expected,
          "a written value reads back");
  if (!EqualsNoCase(key, otherKey)) {
    Require(veq::ReadProfileString(section, otherKey, kMissing, path) == other,
            "another key of the section keeps its value");
  }
  const std::string entry = key + "=" + value;
  const std::string mark = MarkOf(file);
  CheckEdit(mark, SplitLines(std::string_view(file).substr(mark.size())), afterWrite, section,
            entry, found);

  // Writing the same again changes nothing; deleting takes out exactly the bytes of one
  // line that holds the entry, with its line end. (Lines are not compared: a lone CR that
  // ends the entry or the line before it, and an empty LF line after it, read as one CR LF.)
  Require(profile.Write(section, key, value) && profile.Bytes() == afterWrite,
          "a repeated write changes nothing");
  profile.Delete(section, key);
  Require(RemovesOneEntryLine(afterWrite, profile.Bytes(), mark.size(), entry),
          "a deletion takes out the entry's line and keeps every other byte");
  if (!EqualsNoCase(key, otherKey)) {
    Require(profile.Value(section, otherKey, kMissing) == other,
            "a deletion keeps another key's value");
  }
  return 0;
}
