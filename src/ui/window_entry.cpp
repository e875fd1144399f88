#include "ui/window_entry.h"

#include <QApplication>
#include <memory>
#include <optional>
#include <string>

#include "platform/application_start.h"
#include "ui/app_main.h"

extern "C" __attribute__((visibility("default"))) int veltrano_window_main(int argc, char** argv,
                                                                           const char* source) {
  const std::unique_ptr<QApplication> app = veq::StartApplication(argc, argv);
  veq::AppMain(source != nullptr ? std::optional<std::string>(source) : std::nullopt);
  return app->exec();
}
