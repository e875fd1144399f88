#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veq {

// What the arguments ask of the window: an optional source file to open at once, and the
// options of the window toolkit (Qt's -platform, -style, -qwindowgeometry, ...) to hand on to
// it. Never a source name among the toolkit's options.
struct WindowArguments {
  std::optional<std::string> source;
  std::vector<std::string> toolkitOptions;
  std::string error;  // why the arguments are refused; empty when they are not
};

// Reads the arguments after the program name when the first is not a command-line option
// (IsCliOption): at most one FILE, which must be an existing file (not a folder), and Qt's
// own options, with "--" before a FILE whose name starts with "-". Any other option is
// refused with the reason ("unknown option '--rendr'").
WindowArguments ReadWindowArguments(const std::vector<std::string>& arguments);

}  // namespace veq
