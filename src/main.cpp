#include <dlfcn.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_arguments.h"
#include "cli/cli_main.h"
#include "cli/window_arguments.h"
#include "jobs/descriptor_limit.h"
#include "ui/window_entry.h"

namespace {

// Loads the window's library (from the program's private library folder, which the program's
// library search path names) and runs the window; the exit status.
int RunWindow(char* programName, veq::WindowArguments& window) {
  void* library = dlopen(veq::kWindowLibrary, RTLD_NOW | RTLD_LOCAL);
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
