#include "platform/file_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "support/temp_dir.h"

namespace veq {
namespace {

const FileDialogRequest kOpenSource{
    "Open Source File",
    "WMA Files (*.wma)|*.wma|MP3 Files (*.mp3)|*.mp3|WAV Files (*.wav)|*.wav|All Files (*.*)|*.*",
    4,
    "/tmp/",
    "",
};

class ScriptedDialogTest : public ::testing::Test {
 protected:
  ~ScriptedDialogTest() override { SetFileDialogScript({}); }
};

TEST_F(ScriptedDialogTest, ScriptSeesTheRequestAndAnswers) {
  std::optional<DialogKind> kind;
  FileDialogRequest seen;
  SetFileDialogScript([&](DialogKind k, const FileDialogRequest& request) {
    kind = k;
    seen = request;
    return std::optional<std::string>("/tmp/song.wav");
  });
  EXPECT_EQ(ShowOpenDialog(kOpenSource), "/tmp/song.wav");
  EXPECT_EQ(kind, DialogKind::kOpen);
  EXPECT_EQ(seen.title, "Open Source File");
  EXPECT_EQ(seen.filter, kOpenSource.filter);
  EXPECT_EQ(seen.filterIndex, 4);
  EXPECT_EQ(seen.initialFolder, "/tmp/");

  ShowSaveDialog({"Save As", "WAV Files (*.wav)|*.wav", 1, "/tmp/", ""});
  EXPECT_EQ(kind, DialogKind::kSave);
  EXPECT_EQ(seen.title, "Save As");
}

TEST_F(ScriptedDialogTest, CancelAndEmptyNameGiveNothing) {
  for (std::optional<std::string> answer :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    SetFileDialogScript([&](DialogKind, const FileDialogRequest&) { return answer; });
    EXPECT_EQ(ShowSaveDialog(kOpenSource), std::nullopt);
  }
}

TEST(NameFilters, FromDescriptionPatternPairs) {
  struct Case {
    std::string filter;
    QStringList expected;
  };
  const Case cases[] = {
      {"WAV Files (*.wav)|*.wav|All Files (*.*)|*.*", {"WAV Files (*.wav)", "All Files (*.*)"}},
      {"Text Files|*.txt", {"Text Files (*.txt)"}},
      {"Audio|*.wav;*.mp3|Odd (x)|*.x", {"Audio (*.wav *.mp3)", "Odd (x) (*.x)"}},
      {"", {}},
      {"Dangling description", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ToNameFilters(c.filter), c.expected) << c.filter;
}

// Answers the real dialog once it is up: inspect() sees it, then it is accepted with the
// file name typed into it (or rejected when file is empty). The dialog reads its folder in
// the background and may clear the name meanwhile, so the answer is repeated until the
// dialog has closed. Gives up after two seconds; the test then fails on its result.
void AnswerRealDialog(std::function<void(QFileDialog&)> inspect, QString file) {
  struct State {
    int attempts = 0;
    bool found = false;
    QPointer<QFileDialog> dialog;  // the one this answer is for
  };
  auto* poll =
      new QTimer(QCoreApplication::instance());  // the application owns it until it is done
  auto state = std::make_shared<State>();
  QObject::connect(poll, &QTimer::timeout, [poll, state, inspect, file] {
    if (!state->found) {
      state->dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      state->found = !state->dialog.isNull();
      if (state->found) inspect(*state->dialog);
    }
    QFileDialog* dialog = state->dialog;
    const bool closed = state->found && (!dialog || !dialog->isVisible());
    if (closed || ++state->attempts > 100) {
      poll->stop();
      poll->deleteLater();
      if (dialog && dialog->isVisible()) dialog->reject();
      return;
    }
    if (!dialog) return;
    if (file.isEmpty()) {
      dialog->reject();
    } else {
      // Typed, as a user would; selectFile() leaves a focused name box alone.
      if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(file);
      QMetaObject::invokeMethod(dialog, "accept");
    }
  });
  poll->start(20);
}

TEST(RealDialog, OpenDialogTakesTheRequestAndReturnsTheChoice) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "song.wav", "RIFF");
  FileDialogRequest request = kOpenSource;
  request.initialFolder = dir.path().string() + "/";
  bool inspected = false;
  AnswerRealDialog(
      [&](QFileDialog& dialog) {
        inspected = true;
        EXPECT_EQ(dialog.windowTitle(), "Open Source File");
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
        EXPECT_EQ(dialog.nameFilters().size(), 4);
        EXPECT_EQ(dialog.selectedNameFilter(), "All Files (*.*)");
        EXPECT_EQ(dialog.directory().absolutePath().toStdString(), dir.path().string());
      },
      "song.wav");
  EXPECT_EQ(ShowOpenDialog(request), (dir / "song.wav").string());
  EXPECT_TRUE(inspected);

  AnswerRealDialog([](QFileDialog&) {}, "");
  EXPECT_EQ(ShowOpenDialog(request), std::nullopt);
}

TEST(RealDialog, SaveDialogAsksBeforeReplacingUnlessTold) {
  test::TempDir dir;
  for (bool confirm : {true, false}) {
    FileDialogRequest request{"Save As", "Text Files (*.txt)|*.txt|All File Types (*.*)|*.*",
                              1,         dir.path().string() + "/",
                              "",        confirm};
    bool asks = !confirm;
    AnswerRealDialog(
        [&](QFileDialog& dialog) {
          EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
          EXPECT_EQ(dialog.selectedNameFilter(), "Text Files (*.txt)");
          EXPECT_TRUE(dialog.defaultSuffix().isEmpty()) << "no extension is added";
          asks = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
        },
        "eq");
    EXPECT_EQ(ShowSaveDialog(request), (dir / "eq").string());
    EXPECT_EQ(asks, confirm);
  }
}

}  // namespace
}  // namespace veq
