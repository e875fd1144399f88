#include <QApplication>
#include <string>
#include <vector>

#include "cli/cli_arguments.h"
#include "cli/cli_main.h"
#include "ui/app_main.h"

int main(int argc, char** argv) {
  // The command line needs no display, so it is decided before the toolkit starts.
  if (argc > 1 && veq::IsCliOption(argv[1])) {
    return veq::CliMain(std::vector<std::string>(argv + 1, argv + argc));
  }
  QApplication app(argc, argv);
  veq::AppMain();
  return app.exec();
}
