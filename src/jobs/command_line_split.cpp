#include "jobs/command_line_split.h"

namespace veq {

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  std::vector<std::string> items;
  std::string item;
  bool inItem = false;  // a quote opens an item even when nothing follows it
  bool inQuotes = false;
  for (const char c : commandLine) {
    if (c == '"') {
      inQuotes = !inQuotes;
      inItem = true;
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      if (inItem) items.push_back(std::move(item));
      item.clear();
      inItem = false;
    } else {
      item += c;
      inItem = true;
    }
  }
  if (inItem) items.push_back(std::move(item));
  return items;
}

}  // namespace veq
