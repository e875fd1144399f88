#include "jobs/filter_item.h"

#include <algorithm>
#include <array>

namespace veq {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// The characters the tools accept in an option's key.
bool IsKeyCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '/' || c == '.';
}

// Reads up to the first character of `terms` that is neither escaped nor quoted, as the
// tools read a token: a backslash keeps the next character, single quotes keep what they
// enclose, and blanks at both ends that neither protects are dropped.
std::string ReadToken(std::string_view& rest, std::string_view terms) {
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  std::string token;
  std::size_t kept = 0;  // the token's length up to its last protected character
  while (!rest.empty() && terms.find(rest.front()) == std::string_view::npos) {
    const char c = rest.front();
    rest.remove_prefix(1);
    if (c == '\\' && !rest.empty()) {
      token += rest.front();
      rest.remove_prefix(1);
      kept = token.size();
    } else if (c == '\'') {
      const std::size_t end = std::min(rest.find('\''), rest.size());
      token.append(rest.substr(0, end));
      rest.remove_prefix(std::min(end + 1, rest.size()));
      kept = token.size();
    } else {
      token += c;
    }
  }
  while (token.size() > kept && IsBlank(token.back())) token.pop_back();
  return token;
}

// The option a value without a key sets. Only the volume filter is given one.
std::string PositionalKey(std::string_view filter, std::size_t position) {
  if (filter == "volume" && position == 0) return "volume";
  std::string key = "#";
  key += std::to_string(position);
  return key;
}

std::vector<std::pair<std::string, std::string>> ReadOptions(std::string_view filter,
                                                             std::string_view args) {
  std::vector<std::pair<std::string, std::string>> options;
  while (!args.empty()) {
    const std::size_t keyEnd = std::min(args.find_first_of("=:"), args.size());
    const std::string_view key = args.substr(0, keyEnd);
    if (keyEnd < args.size() && args[keyEnd] == '=' && !key.empty() &&
        std::all_of(key.begin(), key.end(), IsKeyCharacter)) {
      args.remove_prefix(keyEnd + 1);
      options.emplace_back(std::string(key), ReadToken(args, ":"));
    } else {
      std::string key = PositionalKey(filter, options.size());
      options.emplace_back(std::move(key), ReadToken(args, ":"));
    }
    if (!args.empty()) args.remove_prefix(1);  // the ':'
  }
  return options;
}

// The options each filter takes as commands while it runs, by the keys the program writes.
bool IsRuntimeOption(std::string_view filter, std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kRuntime = {{
      {"equalizer", "g"},
      {"equalizer", "gain"},
      {"equalizer", "w"},
      {"equalizer", "width"},
      {"volume", "volume"},
  }};
  return std::find(kRuntime.begin(), kRuntime.end(), std::pair(filter, key)) != kRuntime.end();
}

std::string Escaped(std::string_view text, std::string_view special) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    if (special.find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

std::vector<ItemFilter> ReadFilterItem(std::string_view item) {
  std::vector<ItemFilter> filters;
  std::string_view rest = item;
  while (!rest.empty()) {
    ItemFilter filter;
    filter.name = ReadToken(rest, "=,;[");
    if (filter.name.empty()) return {};
    filter.instance = "Parsed_" + filter.name + "_" + std::to_string(filters.size());
    if (!rest.empty() && rest.front() == '=') {
      rest.remove_prefix(1);
      filter.options = ReadOptions(filter.name, ReadToken(rest, "[],;"));
    }
    filters.push_back(std::move(filter));
    if (rest.empty()) break;
    if (rest.front() != ',') return {};
    rest.remove_prefix(1);
  }
  return filters;
}

std::optional<std::vector<std::string>> LiveCommands(const std::vector<ItemFilter>& playing,
                                                     const std::vector<ItemFilter>& wanted) {
  if (playing.size() != wanted.size()) return std::nullopt;
  std::vector<std::string> commands;
  for (std::size_t i = 0; i < playing.size(); ++i) {
    const ItemFilter& now = playing[i];
    const ItemFilter& next = wanted[i];
    if (now.name != next.name || now.options.size() != next.options.size()) return std::nullopt;
    for (std::size_t j = 0; j < now.options.size(); ++j) {
      const auto& [key, value] = now.options[j];
      const auto& [nextKey, nextValue] = next.options[j];
      if (key != nextKey) return std::nullopt;
      if (value == nextValue) continue;
      if (!IsRuntimeOption(now.name, key)) return std::nullopt;
      commands.push_back(now.instance + " " + key + " " + nextValue);
    }
  }
  return commands;
}

std::string AzmqFilter(std::string_view endpoint) {
  // The option's value must keep its ':' from the option parser, and what that parser
  // reads must come through the filter graph parser whole.
  return "azmq=bind_address=" + Escaped(Escaped(endpoint, "\\':"), "\\'[],;");
}

}  // namespace veq
