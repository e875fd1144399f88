// Fuzzes the INI store on whole files: a read of any file, a write into it and a
// deletion, checking that only the written entry changes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_file.h"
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

std::vector<Line> SplitLines(const std::string& bytes) {
  std::vector<Line> lines;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t newline = bytes.find('\n', start);
    if (newline == std::string::npos) {
      lines.push_back({bytes.substr(start), ""});
      break;
    }
    const bool crlf = newline > start && bytes[newline - 1] == '\r';
    const std::size_t textEnd = crlf ? newline - 1 : newline;
    lines.push_back({bytes.substr(start, textEnd - start), crlf ? "\r\n" : "\n"});
    start = newline + 1;
  }
  return lines;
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
// entry (and its section line, at the end) added and every other byte kept.
void CheckEdit(const std::vector<Line>& before, const std::string& afterBytes,
               const std::string& section, const std::string& entry, bool found) {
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

  const std::string old = veq::ReadProfileString(section, key, kMissing, path);
  const bool found = old != kMissing;
  if (found) {
    Require(old.size() <= veq::kProfileValueLimit, "a read is cut to the buffer size");
    Require(old.find('\n') == std::string::npos, "a value ends at its line end");
    Require(old == Trim(old), "a value has no blanks around it");
  }
  const std::string other = veq::ReadProfileString(section, otherKey, kMissing, path);

  const bool written = veq::WriteProfileString(section, key, value, path);
  const std::string afterWrite = ReadBytes(path);
  if (value.find_first_of("\r\n") != std::string::npos) {
    Require(!written && afterWrite == file, "a value with a line end is refused untouched");
    return 0;
  }
  Require(written, "a write into a writable folder succeeds");
  const std::string expected(Trim(value).substr(0, veq::kProfileValueLimit));
  Require(veq::ReadProfileString(section, key, kMissing, path) == expected,
          "a written value reads back");
  if (!EqualsNoCase(key, otherKey)) {
    Require(veq::ReadProfileString(section, otherKey, kMissing, path) == other,
            "another key of the section keeps its value");
  }
  const std::string entry = key + "=" + value;
  CheckEdit(SplitLines(file), afterWrite, section, entry, found);
  const std::vector<Line> after = SplitLines(afterWrite);

  // Writing the same again changes nothing; deleting takes out exactly the entry line.
  Require(veq::WriteProfileString(section, key, value, path) && ReadBytes(path) == afterWrite,
          "a repeated write changes nothing");
  Require(veq::DeleteProfileKey(section, key, path), "a deletion succeeds");
  const std::vector<Line> deleted = SplitLines(ReadBytes(path));
  Require(deleted.size() + 1 == after.size(), "a deletion removes one line");
  std::size_t gone = 0;
  while (gone < deleted.size() && deleted[gone] == after[gone]) ++gone;
  Require(after[gone].text == entry, "the removed line is the entry");
  for (std::size_t i = gone; i < deleted.size(); ++i) {
    Require(deleted[i] == after[i + 1], "a deletion keeps every other line");
  }
  return 0;
}
