#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_dialog.h"
#include "support/qt_wait.h"
#include "support/temp_dir.h"
#include "ui/form1.h"

namespace veq::test {

// The whole program started as AppMain starts it, with its folder in a temporary one
// and the file dialogs answered by the test.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  Form1& form() { return *form_; }
  // The next dialogs return these answers in order (nothing = cancelled).
  void AnswerDialogs(std::vector<std::optional<std::string>> answers);
  // Opens a generated source through "Open Source", and waits for its probe.
  std::filesystem::path OpenGeneratedSource(const std::string& name, double seconds);
  // The probe and the preview run while the event loop goes on: these wait for the probe's
  // end and the preview's (true when it came).
  static bool WaitForProbe();
  static bool WaitForPreviewEnd(int ms = 30000);
  // Waits until the playing player's status shows it at `seconds` or later.
  static bool WaitForPlayedTo(double seconds, int ms = 60000);

  TempDir program_;
  TempDir work_;
  // The file AppMain is given to open, as the program's command line gives it.
  std::optional<std::string> startSource_;
  std::vector<FileDialogRequest> requests_;
  std::vector<DialogKind> kinds_;

 private:
  std::vector<std::optional<std::string>> answers_;
  Form1* form_ = nullptr;
};

}  // namespace veq::test
