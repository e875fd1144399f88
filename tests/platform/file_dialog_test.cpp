#include "platform/file_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "platform/window.h"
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

TEST_F(ScriptedDialogTest, SaveNameGetsTheChosenFiltersExtensionWhenAsked) {
  const FileDialogRequest renderSave{
      "Save As", "WAV Files (*.wav)|*.wav|WMA Files (*.wma)|*.wma|All File Types (*.*)|*.*",
      1,         "/tmp/",
      "",        true,
      true};
  struct Case {
    FileDialogAnswer answer;
    DialogKind kind;
    bool ask;
    const char* result;
  };
  const Case cases[] = {
      {{"/tmp/name"}, DialogKind::kSave, true, "/tmp/name.wav"},  // the preselected filter
      {{"/tmp/name", 2}, DialogKind::kSave, true, "/tmp/name.wma"},
      {{"/tmp/name", 3}, DialogKind::kSave, true, "/tmp/name"},  // "All File Types"
      {{"/tmp/name.mp3", 1}, DialogKind::kSave, true, "/tmp/name.mp3"},
      {{"/tmp/my.folder/name", 1}, DialogKind::kSave, true, "/tmp/my.folder/name.wav"},
      {{"name", 1}, DialogKind::kSave, true, "name.wav"},
      {{"/tmp/name", 1}, DialogKind::kSave, false, "/tmp/name"},  // not asked: as typed
      {{"/tmp/name", 1}, DialogKind::kOpen, true, "/tmp/name"},   // never for opening
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    SetFileDialogScript([&](DialogKind, const FileDialogRequest&) { return c.answer; });
    FileDialogRequest request = renderSave;
    request.addFilterExtension = c.ask;
    const auto chosen =
        c.kind == DialogKind::kSave ? ShowSaveDialog(request) : ShowOpenDialog(request);
    EXPECT_EQ(chosen, c.result);
  }
}

TEST(NameFilters, ExtensionOfAPairsFirstPattern) {
  const std::string filter =
      "WAV Files (*.wav)|*.wav|Audio|*.flac;*.mp3|All (*.*)|*.*|Any|*|Odd|a*.b?";
  const std::pair<int, const char*> cases[] = {{1, "wav"}, {2, "flac"}, {3, ""}, {4, ""},
                                               {5, ""},    {6, ""},     {0, ""}, {-1, ""}};
  for (const auto& [index, extension] : cases) {
    EXPECT_EQ(FilterExtension(filter, index), extension) << index;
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

TEST(RealDialog, SaveDialogAddsTheExtensionOfTheFilterTheUserChose) {
  test::TempDir dir;
  const FileDialogRequest request{
      "Save As", "WAV Files (*.wav)|*.wav|WMA Files (*.wma)|*.wma|All File Types (*.*)|*.*",
      1,         dir.path().string() + "/",
      "",        true,
      true};
  struct Case {
    int keyDowns;  // presses of the down key in the dialog's filter box
    const char* chosenFilter;
    const char* result;
  };
  const Case cases[] = {{0, "WAV Files (*.wav)", "name.wav"},
                        {1, "WMA Files (*.wma)", "name.wma"},
                        {2, "All File Types (*.*)", "name"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    AnswerRealDialog(
        [&](QFileDialog& dialog) {
          auto* filters = dialog.findChild<QComboBox*>("fileTypeCombo");
          ASSERT_NE(filters, nullptr);
          filters->setFocus();
          for (int i = 0; i < c.keyDowns; ++i) QTest::keyClick(filters, Qt::Key_Down);
          EXPECT_EQ(dialog.selectedNameFilter(), c.chosenFilter);
        },
        "name");
    EXPECT_EQ(ShowSaveDialog(request), (dir / c.result).string());
  }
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

TEST(RealDialog, AWindowUnloadedWhileItsDialogIsOpenOutlivesTheHandlerThatOpenedIt) {
  // A click of the window opens its dialog; meanwhile something in the dialog's own event loop
  // (the end signals, a tool's output) unloads the window. The handler must find its window,
  // its controls and its dialog intact until it returns.
  test::TempDir dir;
  auto* window = new Window;
  auto* caption = new QLabel("Open", window);
  QPointer<Window> alive(window);
  window->ShowModeless();
  bool unloadedWhileOpen = false, aliveAfterTheDialog = false, handled = false;
  QTimer::singleShot(0, window, [&] {
    FileDialogRequest request = kOpenSource;
    request.initialFolder = dir.path().string() + "/";
    AnswerRealDialog(
        [&](QFileDialog&) {
          window->Unload();
          unloadedWhileOpen = true;
          // Deletions due now are delivered here, inside the dialog's loop.
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        },
        "");
    EXPECT_EQ(ShowOpenDialog(request, window), std::nullopt);
    aliveAfterTheDialog = !alive.isNull();
    if (alive) caption->setText("Opened");
    handled = true;
  });
  QElapsedTimer clock;
  clock.start();
  while (!handled && clock.elapsed() < 10000) QCoreApplication::processEvents();
  EXPECT_TRUE(unloadedWhileOpen);
  EXPECT_TRUE(aliveAfterTheDialog);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull()) << "destroyed once the handler has returned";
}

}  // namespace
}  // namespace veq
