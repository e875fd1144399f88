#include <dlfcn.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli_arguments.h"
#include "cli/cli_main.h"
#include "cli/window_arguments.h"
#include "jobs/descriptor_limit.h"
#include "ui/window_entry.h"

namespace {

// The window's library: in the package's private library folder beside the program's own
// folder once installed, else beside the program, where the build tree has it. Looked up from
// the program's own file, as the system's search would not do it for every caller of dlopen
// (a sanitizer's wrapper of dlopen is its caller then).
std::string WindowLibraryPath() {
  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  const std::filesystem::path installed =
      folder / ".." / VELTRANO_PRIVATE_LIBDIR / veq::kWindowLibrary;
  if (!error && std::filesystem::exists(installed, error)) return installed.string();
  return (folder / veq::kWindowLibrary).string();
}

// Loads the window's library and runs the window; the exit status.
int RunWindow(char* programName, veq::WindowArguments& window) {
  void* library = dlopen(WindowLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  const auto entry = library != nullptr
                         ? reinterpret_cast<veq::WindowEntry>(dlsym(library, veq::kWindowEntry))
                         : nullptr;
  if (entry == nullptr) {
    const char* reason = dlerror();
    std::cerr << "veltrano-eq: cannot load the window: " << (reason != nullptr ? reason : "")
              << std::endl;
    return 1;
  }
  // Qt is given its own options only; the source's name never reaches its parsing.
  std::vector<char*> toolkitArgv{programName};
  for (std::string& option : window.toolkitOptions) toolkitArgv.push_back(option.data());
  toolkitArgv.push_back(nullptr);
  const int toolkitArgc = static_cast<int>(toolkitArgv.size()) - 1;
  return entry(toolkitArgc, toolkitArgv.data(), window.source ? window.source->c_str() : nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // A batch of many sources keeps a few descriptors open for each render that runs.
  veq::RaiseDescriptorLimit();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // The command line needs no display, so it is decided before the toolkit is loaded.
  if (!arguments.empty() && veq::IsCliOption(arguments.front())) {
    return veq::CliMain(arguments);
  }
  veq::WindowArguments window = veq::ReadWindowArguments(arguments);
  if (!window.error.empty()) return veq::RefuseWithUsage(window.error);
  return RunWindow(argv[0], window);
}
