#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veq {

// Splits a command line into the items a child is started with, the way the FFmpeg tools read
// their own command line on Windows: blanks (space, tab) outside double quotes separate items,
// double quotes group blanks into an item and are removed. Runs of blanks give no empty items;
// a quote pair with nothing between it ("") stands for one empty item. Backslashes and every
// other character are kept as they are.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

}  // namespace veq
