// Fuzzes the Windows-convention command-line splitter.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "jobs/command_line_split.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string WithoutBlanks(std::string_view text, bool dropQuotes) {
  std::string kept;
  for (char c : text) {
    if (IsBlank(c) || (dropQuotes && c == '"')) continue;
    kept += c;
  }
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veq::fuzz::Require;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> items = veq::SplitCommandLine(line);

  const bool quoted = line.find('"') != std::string_view::npos;
  std::string joined;
  std::string quotedLine;
  for (const std::string& item : items) {
    Require(item.find('"') == std::string::npos, "quotes are removed from every item");
    if (!quoted) {
      Require(!item.empty(), "without quotes there is no empty item");
      Require(item.find_first_of(" \t") == std::string::npos,
              "without quotes a blank always separates");
    }
    joined += item;
    if (!quotedLine.empty()) quotedLine += ' ';
    quotedLine += '"' + item + '"';
  }
  // Every character but quotes and separating blanks ends up in an item, in order.
  Require(WithoutBlanks(joined, false) == WithoutBlanks(line, true),
          "items keep every other character in order");
  // Quoting each item and joining them with blanks gives a line that splits the same.
  Require(veq::SplitCommandLine(quotedLine) == items, "quoted items re-split to the same list");
  return 0;
}
