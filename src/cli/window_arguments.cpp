#include "cli/window_arguments.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "cli/cli_arguments.h"

namespace veq {

namespace {

// The options Qt itself reads from the program's arguments (QGuiApplication, QApplication
// and the X11 platform), each also accepted with two dashes as Qt does.
constexpr std::array<std::string_view, 16> kToolkitOptionsWithValue = {
    "-platform",     "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
    "-qwindowtitle", "-qwindowicon",        "-session",       "-style",  "-stylesheet",
    "-display",      "-geometry",           "-title",         "-icon",   "-name",
    "-visual"};
constexpr std::array<std::string_view, 5> kToolkitFlags = {"-reverse", "-widgetcount", "-nograb",
                                                           "-dograb", "-testability"};
// Options Qt also takes in the form "-style=Fusion".
constexpr std::array<std::string_view, 3> kToolkitOptionsWithEquals = {
    "-style=", "-stylesheet=", "-qmljsdebugger="};

template <std::size_t N>
bool IsOneOf(std::string_view option, const std::array<std::string_view, N>& options) {
  return std::find(options.begin(), options.end(), option) != options.end();
}

template <std::size_t N>
bool StartsWithOneOf(std::string_view option, const std::array<std::string_view, N>& prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](std::string_view prefix) { return option.rfind(prefix, 0) == 0; });
}

WindowArguments Refuse(std::string reason) {
  WindowArguments refused;
  refused.error = std::move(reason);
  return refused;
}

// Why the file cannot be the source, or empty text when it can.
std::string SourceProblem(const std::string& file) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (!std::filesystem::exists(status)) return "there is no file '" + file + "'";
  if (std::filesystem::is_directory(status)) return "'" + file + "' is a folder, not a file";
  return {};
}

}  // namespace

WindowArguments ReadWindowArguments(const std::vector<std::string>& arguments) {
  WindowArguments result;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") {
      files.insert(files.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                   arguments.end());
      break;
    }
    if (argument.size() < 2 || argument.front() != '-') {
      files.push_back(argument);
      continue;
    }
    if (IsCliOption(argument)) return Refuse(argument + " must be the first argument");
    std::string_view option = argument;
    if (option.rfind("--", 0) == 0) option.remove_prefix(1);
    if (IsOneOf(option, kToolkitOptionsWithValue)) {
      if (i + 1 >= arguments.size()) return Refuse("the option '" + argument + "' needs a value");
      result.toolkitOptions.push_back(argument);
      result.toolkitOptions.push_back(arguments[++i]);
    } else if (IsOneOf(option, kToolkitFlags) ||
               StartsWithOneOf(option, kToolkitOptionsWithEquals)) {
      result.toolkitOptions.push_back(argument);
    } else {
      return Refuse("unknown option '" + argument + "'");
    }
  }
  if (files.size() > 1) {
    return Refuse("the window opens one source file, not " + std::to_string(files.size()));
  }
  if (files.size() == 1) {
    const std::string problem = SourceProblem(files.front());
    if (!problem.empty()) return Refuse(problem);
    result.source = files.front();
  }
  return result;
}

}  // namespace veq
