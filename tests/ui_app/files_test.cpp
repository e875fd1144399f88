// Files as users bring them to the running window: dropped on it (a source, several, a picture,
// a folder, a target curve), through the band panel's context menu (a curve imported as one
// step, the settings exported), and the folders the dialogs start in for a portable copy and
// for an installed program.
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <filesystem>

#include "app_fixture.h"
#include "core/response_model.h"
#include "support/audio_tools.h"
#include "support/scoped_variable.h"
#include "support/temp_dir.h"
#include "ui/app_state.h"
#include "ui/band_panel_commands.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCurve = "GraphicEQ: 20 -2; 100 0; 1000 3; 5000 -1; 20000 -4\n";

class FilesTest : public test::AppTest {
 protected:
  // Drags the files over the window and drops them, as a file manager does. True when the
  // window took the drag.
  // A dropped source is probed while the event loop goes on: the drop returns once the probe
  // has ended, as the status strip's note on it waits for the probe too.
  bool Drop(const std::vector<fs::path>& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const fs::path& file : files)
      urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file)));
    data.setUrls(urls);
    const QPointF at(form().width() / 2.0, form().height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form(), &drop);
    return WaitForProbe();
  }

  std::string Note() { return form().StatusNoteText(); }

  // A right click on the band panel's background, then a click on the menu's entry.
  void ChooseFromMenu(QAction& action) {
    QWidget& panel = form().Picture1(0);
    const QPoint at(6, panel.height() - 6);
    QTest::mouseClick(&panel, Qt::RightButton, Qt::NoModifier, at);
    // The window system follows a right click with the context menu's event; QTest's click
    // does not, so it comes here as the system sends it.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, panel.mapToGlobal(at));
    QApplication::sendEvent(&panel, &request);
    QMenu& menu = form().Commands().Menu();
    ASSERT_TRUE(test::WaitFor([&menu] { return menu.isVisible(); }, 5000)) << "the menu shows";
    QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(&action).center());
    ASSERT_TRUE(test::WaitFor([&menu] { return !menu.isVisible(); }, 5000));
    // The menu has closed: the keyboard is the main window's again, as the window manager
    // gives it back (the offscreen platform has none).
    QApplication::setActiveWindow(&form());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    QTest::qWait(60);
  }
};

TEST_F(FilesTest, ADroppedSourceOpensAsOpenSourceOpensIt) {
  const fs::path file = work_ / "song.wav";
  test::GenerateAudio(file, 1.0);
  ASSERT_TRUE(Drop({file}));
  EXPECT_EQ(form().Text1().text().toStdString(), file.string());
  ASSERT_EQ(App().SourceProbe.audioStreams.size(), 1u);
  EXPECT_TRUE(form().Command1(Form1::kPreviewAudio).isEnabled());
  EXPECT_EQ(Note(), "");
}

TEST_F(FilesTest, OfSeveralDroppedFilesTheFirstOpensAndTheStatusStripSaysSo) {
  std::vector<fs::path> files;
  for (const char* name : {"one.wav", "two.wav", "three.wav"}) {
    files.push_back(work_ / name);
    test::GenerateAudio(files.back(), 0.5);
  }
  ASSERT_TRUE(Drop(files));
  EXPECT_EQ(form().Text1().text().toStdString(), files[0].string());
  EXPECT_EQ(Note(), "3 files dropped: opened the first, one.wav");
}

TEST_F(FilesTest, APictureIsRefusedAsAudioIsAndAFolderLeavesTheSource) {
  const fs::path song = work_ / "song.wav";
  test::GenerateAudio(song, 0.5);
  ASSERT_TRUE(Drop({song}));
  const fs::path folder = work_ / "Albums";
  fs::create_directory(folder);
  ASSERT_TRUE(Drop({folder}));
  EXPECT_EQ(Note(), "Albums: not a file");
  EXPECT_EQ(form().Text1().text().toStdString(), song.string()) << "the source stays";

  const fs::path picture = work_ / "cover.png";
  const test::ToolResult made =
      test::RunTool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                     "color=red:s=16x16", "-frames:v", "1", picture.string()});
  ASSERT_EQ(made.exit_code, 0) << made.output;
  ASSERT_TRUE(Drop({picture}));
  EXPECT_EQ(Note(), "cover.png: no audio stream");
  // Save As refuses it as it refuses a picture chosen in the open dialog.
  EXPECT_TRUE(App().SourceProbe.ended);
  EXPECT_TRUE(App().SourceProbe.audioStreams.empty());
}

TEST_F(FilesTest, ADroppedCurveIsImportedAsOneStep) {
  const fs::path curve = work_ / "GraphicEQ.txt";
  test::WriteFileBytes(curve, kCurve);
  form().Slider1(3).setFocus();
  QTest::keyClick(&form().Slider1(3), Qt::Key_Up);  // the EQ string is built
  QTest::qWait(60);
  const std::string before = App().state.EqString;
  const QString source = form().Text1().text();
  const std::size_t steps = form().History().UndoSteps();
  ASSERT_TRUE(Drop({curve}));
  QTest::qWait(60);
  EXPECT_EQ(Note().rfind("Imported GraphicEQ.txt: RMS ", 0), 0u) << Note();
  EXPECT_TRUE(form().ShownTarget().has_value()) << "the target shows behind the curve";
  EXPECT_NE(App().state.EqString, before);
  EXPECT_EQ(form().History().UndoSteps(), steps + 1);
  EXPECT_EQ(form().Text1().text(), source) << "no source was opened";
  // The fitted chain rises from 10 kHz to 1 kHz by about as much as the curve (5.5 db).
  const ChainModel chain = ModelEqString(App().state.EqString, App().state.MasterGain);
  EXPECT_NEAR(ResponseDb(chain, 1000, 44100) - ResponseDb(chain, 10000, 44100), 5.5, 1.5);
}

TEST_F(FilesTest, ImportFromTheMenuIsOneUndoStepAndExportWritesTheSettings) {
  form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  form().Slider1(3).setFocus();
  QTest::keyClick(&form().Slider1(3), Qt::Key_Up);
  QTest::qWait(60);
  const std::string before = App().state.EqString;
  const fs::path curve = work_ / "target.txt";
  test::WriteFileBytes(curve, kCurve);
  AnswerDialogs({curve.string()});
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(form().Commands().ImportCurve()));
  ASSERT_FALSE(requests_.empty());
  EXPECT_EQ(requests_.back().title, "Import Curve");
  EXPECT_EQ(Note().rfind("Imported target.txt: RMS ", 0), 0u) << Note();
  const std::string imported = App().state.EqString;
  ASSERT_NE(imported, before);

  const fs::path exported = work_ / "apo.txt";
  AnswerDialogs({exported.string()});
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(form().Commands().ExportSettings()));
  EXPECT_EQ(Note(), "Settings exported to apo.txt");
  const std::string text = test::ReadFileBytes(exported);
  EXPECT_NE(text.find("\nPreamp: "), std::string::npos) << text;
  EXPECT_NE(text.find("Filter 1: ON PK Fc 19 Hz Gain "), std::string::npos) << text;

  QTest::keyClick(&form().Slider1(3), Qt::Key_Z, Qt::ControlModifier);
  QTest::qWait(60);
  EXPECT_EQ(App().state.EqString, before) << "the whole import undone in one step";
  EXPECT_FALSE(form().ShownTarget().has_value());
  QTest::keyClick(&form().Slider1(3), Qt::Key_Y, Qt::ControlModifier);
  QTest::qWait(60);
  EXPECT_EQ(App().state.EqString, imported);
}

TEST_F(FilesTest, APortableCopysDialogsStartInItsFolder) {
  const fs::path song = work_ / "Music" / "song.wav";
  fs::create_directories(song.parent_path());
  test::GenerateAudio(song, 0.5);
  AnswerDialogs({song.string(), std::nullopt});
  form().Command1(Form1::kOpenSource).click();
  form().Command1(Form1::kOpenSource).click();
  ASSERT_EQ(requests_.size(), 2u);
  EXPECT_EQ(requests_[0].initialFolder, program_.path().string() + "/");
  EXPECT_EQ(requests_[1].initialFolder, program_.path().string() + "/");
}

TEST_F(FilesTest, AnInstalledProgramsDialogsStartWhereTheUsersFilesAre) {
  // The program folder cannot be written: the program is installed.
  ASSERT_EQ(chmod(program_.path().c_str(), 0555), 0);
  const test::TempDir home;
  const test::ScopedVariable homeVariable("HOME", home.path().c_str());
  const test::ScopedVariable config("XDG_CONFIG_HOME", (home.path() / ".config").c_str());
  fs::create_directories(home.path() / ".config");
  test::WriteFileBytes(home.path() / ".config" / "user-dirs.dirs",
                       "XDG_MUSIC_DIR=\"$HOME/Sound Library\"\n");

  // No music folder yet: the home folder.
  AnswerDialogs({std::nullopt});
  form().Command1(Form1::kOpenSource).click();
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].initialFolder, home.path().string() + "/");

  fs::create_directory(home.path() / "Sound Library");
  const fs::path song = work_ / "album" / "song.wav";
  fs::create_directories(song.parent_path());
  test::GenerateAudio(song, 0.5);
  AnswerDialogs({song.string(), std::nullopt, std::nullopt});
  form().Command1(Form1::kOpenSource).click();
  EXPECT_EQ(requests_[1].initialFolder, (home.path() / "Sound Library").string() + "/");
  // Then where the last source was, for the next source and for the render.
  form().Command1(Form1::kOpenSource).click();
  EXPECT_EQ(requests_[2].initialFolder, song.parent_path().string() + "/");
  form().Command1(Form1::kSaveAs).click();
  ASSERT_EQ(requests_.size(), 4u);
  EXPECT_EQ(requests_[3].title, "Save As");
  EXPECT_EQ(requests_[3].initialFolder, song.parent_path().string() + "/");
  chmod(program_.path().c_str(), 0755);
}

}  // namespace
}  // namespace veq
