#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veq {

// One filter of an -af item as the tools' filter graph parser sees it: its name, the name
// it gives the instance ("Parsed_equalizer_5", after the filter's place in the item, the
// first being 0) and its options in order, escapes and quotes removed. A value given
// without a key is keyed by the option it sets ("volume" for volume=1.2).
struct ItemFilter {
  std::string name;
  std::string instance;
  std::vector<std::pair<std::string, std::string>> options;

  friend bool operator==(const ItemFilter&, const ItemFilter&) = default;
};

// The filters of a linear -af item ("azmq=...,volume=1,equalizer=f=19:..."). An item with
// labels or several chains (which the program never builds) gives nothing.
std::vector<ItemFilter> ReadFilterItem(std::string_view item);

// The commands that turn the running filters `playing` into `wanted`, one per changed
// value, each "<instance> <option> <value>" ("Parsed_equalizer_5 g 3") as the filters take
// them while they run. Nothing when the two differ in more than such values (a filter added,
// left out or moved, another frequency): the chain must then be set up anew.
std::optional<std::vector<std::string>> LiveCommands(const std::vector<ItemFilter>& playing,
                                                     const std::vector<ItemFilter>& wanted);

// The azmq filter that receives those commands at a ZeroMQ endpoint ("ipc:///run/..."),
// escaped for the option and for the filter graph, so any path stays one value.
std::string AzmqFilter(std::string_view endpoint);

}  // namespace veq
