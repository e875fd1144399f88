#include <string>
#include <vector>

#include "cli/cli_arguments.h"
#include "cli/cli_main.h"
#include "cli/window_arguments.h"
#include "jobs/descriptor_limit.h"
#include "platform/application_start.h"
#include "ui/app_main.h"

int main(int argc, char** argv) {
  // A batch of many sources keeps a few descriptors open for each render that runs.
  veq::RaiseDescriptorLimit();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // The command line needs no display, so it is decided before the toolkit starts.
  if (!arguments.empty() && veq::IsCliOption(arguments.front())) {
    return veq::CliMain(arguments);
  }
  veq::WindowArguments window = veq::ReadWindowArguments(arguments);
  if (!window.error.empty()) return veq::RefuseWithUsage(window.error);

  // Qt is given its own options only; the source's name never reaches its parsing.
  std::vector<char*> toolkitArgv{argv[0]};
  for (std::string& option : window.toolkitOptions) toolkitArgv.push_back(option.data());
  toolkitArgv.push_back(nullptr);
  int toolkitArgc = static_cast<int>(toolkitArgv.size()) - 1;
  const std::unique_ptr<QApplication> app = veq::StartApplication(toolkitArgc, toolkitArgv.data());
  veq::AppMain(window.source);
  return app->exec();
}
