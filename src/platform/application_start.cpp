#include "platform/application_start.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace veq {
namespace {

// A message Qt gave while starting, kept until the start is known to have succeeded.
struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};

std::vector<HeldMessage>& HeldMessages() {
  static std::vector<HeldMessage> messages;
  return messages;
}

// The platform Qt starts: "-platform NAME" among the options, else QT_QPA_PLATFORM, else
// the X11 one that Debian's Qt uses by default.
std::string PlatformName(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string option = argv[i];
    if (option == "-platform" || option == "--platform") return argv[i + 1];
  }
  const char* variable = std::getenv("QT_QPA_PLATFORM");
  return variable != nullptr && *variable != '\0' ? variable : "xcb";
}

std::string DisplayName(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string option = argv[i];
    if (option == "-display" || option == "--display") return argv[i + 1];
  }
  const char* variable = std::getenv("DISPLAY");
  return variable != nullptr ? variable : "";
}

std::string FailureLine(int argc, char** argv) {
  const std::string platform = PlatformName(argc, argv);
  if (platform.rfind("xcb", 0) != 0) {
    return "cannot open the window: the window system '" + platform + "' could not be started";
  }
  const std::string display = DisplayName(argc, argv);
  if (display.empty()) return "cannot open the window: no display (DISPLAY is not set)";
  return "cannot open the window: the display '" + display + "' cannot be reached";
}

// Said when the start fails; made beforehand, as Qt takes its options out of `argv`.
std::string& FailureText() {
  static std::string text;
  return text;
}

// Qt reports a platform it cannot start as a fatal message and then aborts; the message
// handler ends the process first.
void HoldStartMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "veltrano-eq: %s\n", FailureText().c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  HeldMessages().push_back(
      {type, context.category != nullptr ? context.category : "default", text});
}

}  // namespace

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv) {
  FailureText() = FailureLine(argc, argv);
  const QtMessageHandler previous = qInstallMessageHandler(HoldStartMessages);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
  for (const HeldMessage& message : HeldMessages()) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
    previous(message.type, context, message.text);
  }
  HeldMessages().clear();
  return application;
}

}  // namespace veq
