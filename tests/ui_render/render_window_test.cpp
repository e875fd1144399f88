#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "jobs/program_folder.h"
#include "jobs/short_path.h"
#include "platform/file_dialog.h"
#include "platform/window.h"
#include "support/audio_tools.h"
#include "support/process_census.h"
#include "support/qt_wait.h"
#include "support/restricted_folders.h"
#include "support/result_texts.h"
#include "support/staged_files.h"
#include "support/state_eq_string.h"
#include "support/temp_dir.h"
#include "support/tool_front_end.h"
#include "ui/app_state.h"
#include "ui/form2.h"
#include "ui/save_as.h"

namespace veq {
namespace {

using test::WaitFor;

// The container format ffprobe finds in a file ("wav", "asf"), empty when it finds none.
std::string ProbeFormatName(const std::filesystem::path& file) {
  const test::ToolResult probe =
      test::RunTool({"ffprobe", "-v", "error", "-show_entries", "format=format_name", "-of",
                     "default=noprint_wrappers=1:nokey=1", file.string()});
  std::string name = probe.exit_code == 0 ? probe.output : std::string();
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  return name;
}

class RenderWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App() = AppContext{};
    setenv(kProgramFolderVariable, program_.path().c_str(), 1);
    main_ = new Window(nullptr, WindowKind::kMain);
    main_->setWindowTitle("Veltrano Graphic Equalizer");
  }
  void TearDown() override {
    SetFileDialogScript({});
    if (App().form2) {
      App().form2->Unload();
      WaitFor([] { return App().form2.isNull(); }, 20000);
    }
    delete main_;
    unsetenv(kProgramFolderVariable);
    App() = AppContext{};
  }

  // Flat chain with one band changed, built the way the band sliders build it.
  static void SetChain(int band, const std::string& gain, int width = 1) {
    EqualizerState& s = App().state;
    s.BandWidth = static_cast<std::int16_t>(width);
    for (auto& g : s.BandGain) g = "-0";
    if (band >= 0) s.BandGain[band] = gain;
    s.MasterGain = 1.0;
    s.EqString = AssembleEqString(s);
    s.BuiltChain = ChainOf(s);
  }

  void UseSource(const std::filesystem::path& file, double seconds) {
    test::GenerateAudio(file, seconds);
    App().SourceShortPath = GetShortPath(file.string());
    App().SourceDuration = std::to_string(static_cast<int>(seconds));
  }

  // The save dialog returns this file; with filterIndex, the user chose that filter.
  void ChooseOutput(const std::filesystem::path& file, int filterIndex = 0) {
    SetFileDialogScript([file, filterIndex, this](DialogKind kind, const FileDialogRequest& r) {
      lastKind_ = kind;
      lastRequest_ = r;
      return std::optional<FileDialogAnswer>({file.string(), filterIndex});
    });
  }

  std::string ProgressText() const {
    return App().form2 ? App().form2->Label1(2).text().toStdString() : std::string();
  }

  bool WaitForJobEnd() {
    return WaitFor([] {
      return App().form2 && !App().form2->JobRunning() &&
             (App().form2->Label1(2).text().startsWith("Progress: 100") ||
              App().form2->Label1(2).text().contains("Failed"));
    });
  }

  test::TempDir program_;
  test::TempDir work_;
  Window* main_ = nullptr;
  DialogKind lastKind_ = DialogKind::kOpen;
  FileDialogRequest lastRequest_;
};

TEST_F(RenderWindowTest, RendersTheEqualizedSourceAndMeasuresTheBoost) {
  const auto source = work_ / "pink.wav";
  UseSource(source, 4);
  const std::string sourceBytes = test::ReadFileBytes(source);
  SetChain(24, "12");  // 4 kHz at +12 dB: its slider at -12
  const auto out = work_ / "out.wav";
  ChooseOutput(out);

  StartSaveAs(*main_);
  EXPECT_EQ(lastKind_, DialogKind::kSave);
  EXPECT_EQ(lastRequest_.title, "Save As");
  EXPECT_EQ(lastRequest_.filter,
            "WAV Files (*.wav)|*.wav|WMA Files (*.wma)|*.wma|All File Types (*.*)|*.*");
  EXPECT_EQ(lastRequest_.filterIndex, 1);
  EXPECT_EQ(lastRequest_.initialFolder, program_.path().string() + "/");
  ASSERT_TRUE(App().form2);
  // Until the render has succeeded the output's folder gets no new name: the program holds an
  // unnamed file in it, which holds the placeholder line.
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work_.path()), {}), 1)
      << "only the source";
  const auto staged = test::UnnamedFilesOf(getpid(), work_.path());
  ASSERT_EQ(staged.size(), 1u);
  EXPECT_EQ(test::ReadFileBytes(staged[0]), "<%TEMPOutPutData%>\r\n");
  EXPECT_EQ(App().form2->Label1(1).text().toStdString(), out.string());
  EXPECT_EQ(App().form2->windowTitle(), "Saving");
  EXPECT_EQ(App().form2->PBar().Max(), 4);

  ASSERT_TRUE(WaitForJobEnd());
  EXPECT_TRUE(test::CompletedPeak(ProgressText())) << ProgressText();
  EXPECT_EQ(App().form2->PBar().Value(), 0);
  EXPECT_EQ(main_->windowTitle(), "No Caption Set") << "the progress rule while it ran";
  App().form2->Command1().click();  // "Close"
  EXPECT_EQ(main_->windowTitle(), "Veltrano Graphic Equalizer");

  auto duration = test::ProbeDurationSeconds(out);
  ASSERT_TRUE(duration);
  EXPECT_NEAR(*duration, 4.0, 0.05);
  const std::string band4k = "bandpass=f=4000:width_type=o:width=0.3";
  const std::string band100 = "bandpass=f=100:width_type=o:width=0.3";
  const double rise4k = *test::RmsLevelDb(out, band4k) - *test::RmsLevelDb(source, band4k);
  const double rise100 = *test::RmsLevelDb(out, band100) - *test::RmsLevelDb(source, band100);
  EXPECT_GT(rise4k, 6.0);
  EXPECT_LT(std::abs(rise100), 1.0);
  EXPECT_EQ(test::ReadFileBytes(source), sourceBytes);
  EXPECT_TRUE(test::StagedFilesIn(work_.path()).empty());
}

// A headerless source, whose format only its name tells, renders as ffmpeg reads it by that
// name: raw 16-bit mono samples at 44.1 kHz.
TEST_F(RenderWindowTest, AHeaderlessSourceRendersAsItsNameTells) {
  const auto source = work_ / "voice.sw";
  ASSERT_EQ(test::RunTool({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i",
                           "sine=frequency=440:duration=2", "-f", "s16le", source.string()})
                .exit_code,
            0);
  App().SourceShortPath = GetShortPath(source.string());
  App().SourceDuration = "2";
  SetChain(-1, "");
  const auto out = work_ / "voice.wav";
  ChooseOutput(out);
  StartSaveAs(*main_);
  ASSERT_TRUE(App().form2);
  ASSERT_TRUE(WaitForJobEnd());
  EXPECT_TRUE(test::CompletedPeak(ProgressText())) << ProgressText();
  const std::optional<double> duration = test::ProbeDurationSeconds(out);
  ASSERT_TRUE(duration);
  EXPECT_NEAR(*duration, 2.0, 0.01);
  const test::ToolResult stream =
      test::RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=sample_rate,channels",
                     "-of", "csv=p=0", out.string()});
  EXPECT_EQ(stream.output, "44100,1\n");
  // The sine at an eighth of full scale, through a flat chain.
  EXPECT_NEAR(test::RmsLevelDb(out).value_or(0), -21.07, 0.5);
}

// The window tells the peak of the file it wrote, measured during the render itself, and says
// "clipped" exactly when the output reaches full scale.
TEST_F(RenderWindowTest, TellsThePeakOfTheOutputAndWhetherItClipped) {
  struct Case {
    const char* name;
    const char* tone;  // a 1 kHz sine, boosted by 6 dB in the render
    bool clips;
  } const cases[] = {
      {"quiet", "aevalsrc=0.1*sin(2*PI*1000*t)", false},  // -20 dBFS, rendered near -14
      {"hot", "aevalsrc=0.871*sin(2*PI*1000*t)", true},   // -1.2 dBFS, rendered near +4.8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto source = work_ / (std::string(c.name) + ".wav");
    test::GenerateAudio(source, 2, c.tone);
    App().SourceShortPath = GetShortPath(source.string());
    App().SourceDuration = "2";
    SetChain(18, "6");  // 1 kHz at +6 dB
    const auto out = work_ / (std::string(c.name) + " out.wav");
    ChooseOutput(out);
    StartSaveAs(*main_);
    ASSERT_TRUE(WaitForJobEnd());

    const std::optional<test::ReportedPeak> reported = test::CompletedPeak(ProgressText());
    ASSERT_TRUE(reported) << ProgressText();
    const std::optional<double> written = test::PeakLevelDb(out);
    const std::optional<double> filtered =
        test::PeakLevelDb(source, "volume=1," + App().state.EqString);
    ASSERT_TRUE(written && filtered);
    EXPECT_EQ(reported->clipped, c.clips);
    EXPECT_EQ(*written >= 0, c.clips) << "a 16-bit output at full scale reads 0 dB";
    // The measurement sees the boosted audio before the 16-bit output clips it.
    EXPECT_NEAR(reported->db, *filtered, 0.1);
    if (!c.clips) {
      EXPECT_NEAR(reported->db, *written, 0.1);
    }
    // The whole text shows, also with a two-digit peak.
    const QLabel& progress = App().form2->Label1(2);
    EXPECT_LE(QFontMetrics(progress.font())
                  .horizontalAdvance("Progress: 100% Completed, clipped: peak +88.8 dBFS"),
              progress.width());

    App().form2->Unload();
    ASSERT_TRUE(WaitFor([] { return App().form2.isNull(); }));
  }
}

TEST_F(RenderWindowTest, FolderWithBlanksQuotesAndALeadingDash) {
  const auto folder = work_ / "-my \"odd\" 'folder' $(x)";
  std::filesystem::create_directory(folder);
  UseSource(folder / "-in put.wav", 1);
  SetChain(10, "3");
  const auto output = folder / "-out <b>put &amp;.wav";
  ChooseOutput(output);
  StartSaveAs(*main_);
  ASSERT_TRUE(WaitForJobEnd());
  EXPECT_TRUE(test::CompletedPeak(ProgressText())) << ProgressText();
  EXPECT_TRUE(test::ProbeDurationSeconds(output));
  // The name is shown as it is, never read as markup.
  EXPECT_EQ(App().form2->Label1(1).text().toStdString(), output.string());
  EXPECT_EQ(App().form2->Label1(1).textFormat(), Qt::PlainText);
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 2);
  EXPECT_FALSE(std::filesystem::exists(program_ / "x"));
}

TEST_F(RenderWindowTest, ANameWithoutExtensionGetsTheChosenFiltersExtension) {
  UseSource(work_ / "in.wav", 1);
  SetChain(7, "5");
  struct Case {
    int filterIndex;  // as the user left the dialog's filter; 0: the preselected one
    const char* rendered;
    const char* format;  // as ffprobe names it
  };
  const Case cases[] = {{0, "name.wav", "wav"}, {1, "name.wav", "wav"}, {2, "name.wma", "asf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filterIndex);
    std::filesystem::remove(work_ / c.rendered);
    ChooseOutput(work_ / "name", c.filterIndex);
    StartSaveAs(*main_);
    ASSERT_TRUE(WaitForJobEnd());
    EXPECT_TRUE(test::CompletedPeak(ProgressText())) << ProgressText();
    EXPECT_EQ(App().form2->Label1(1).text().toStdString(), (work_ / c.rendered).string());
    EXPECT_EQ(ProbeFormatName(work_ / c.rendered), c.format);
    EXPECT_FALSE(std::filesystem::exists(work_ / "name"));
    App().form2->Unload();
    ASSERT_TRUE(WaitFor([] { return App().form2.isNull(); }));
  }
}

TEST_F(RenderWindowTest, AFailedRenderShowsItsReasonInTheWindowAndLeavesNoOutput) {
  UseSource(work_ / "in.wav", 1);
  SetChain(-1, "");

  // An extension ffmpeg knows no format for: its own reason, not only its last line's.
  ChooseOutput(work_ / "out.xyz");
  StartSaveAs(*main_);
  ASSERT_TRUE(WaitForJobEnd());
  EXPECT_EQ(ProgressText(), "Render Failed: Unable to find a suitable output format for '" +
                                (work_ / "out.xyz").string() + "'");
  EXPECT_EQ(App().form2->Label1(2).toolTip().toStdString(),
            (work_ / "out.xyz").string() + ": Invalid argument")
      << "the tip keeps the tool's whole last line";
  EXPECT_FALSE(std::filesystem::exists(work_ / "out.xyz"));
  EXPECT_TRUE(test::StagedFilesIn(work_.path()).empty());
  App().form2->Unload();
  ASSERT_TRUE(WaitFor([] { return App().form2.isNull(); }));
  EXPECT_EQ(main_->windowTitle(), "Veltrano Graphic Equalizer");

  // "All File Types" adds no extension, and without one ffmpeg cannot choose a format: refused
  // before anything is written.
  ChooseOutput(work_ / "noextension", 3);
  StartSaveAs(*main_);
  ASSERT_TRUE(App().form2);
  EXPECT_EQ(ProgressText(), "Not saved: the file name needs an extension, such as .wav");
  EXPECT_LE(QFontMetrics(App().form2->Label1(2).font())
                .horizontalAdvance(QString::fromStdString(ProgressText())),
            App().form2->Label1(2).width());
  EXPECT_FALSE(App().form2->Timer1().isActive()) << "no render starts";
  EXPECT_TRUE(test::StagedFilesIn(work_.path()).empty());
  EXPECT_FALSE(std::filesystem::exists(work_ / "noextension"));
  App().form2->Unload();
  ASSERT_TRUE(WaitFor([] { return App().form2.isNull(); }));

  // A folder that refuses writes, refused before any render with the system's words: a
  // read-only mount for root, no permission for a user.
  test::UnwritableFolder locked(work_ / "locked");
  ChooseOutput(locked.path() / "out.wav");
  StartSaveAs(*main_);
  ASSERT_TRUE(App().form2);
  EXPECT_EQ(ProgressText(), std::string("Not saved: cannot write there: ") +
                                (geteuid() == 0 ? "Read-only file system" : "Permission denied"));
  EXPECT_FALSE(App().form2->Timer1().isActive()) << "no render starts";
  EXPECT_FALSE(std::filesystem::exists(locked.path() / "out.wav"));
}

TEST_F(RenderWindowTest, TheSourceIsNeverTheOutput) {
  const auto source = work_ / "in.wav";
  UseSource(source, 1);
  const std::string bytes = test::ReadFileBytes(source);
  std::filesystem::create_symlink(source, work_ / "alias.wav");
  SetChain(5, "4");
  for (const auto& chosen : {source, work_ / "alias.wav", work_ / "." / "in.wav"}) {
    ChooseOutput(chosen);
    StartSaveAs(*main_);
    ASSERT_TRUE(App().form2);
    EXPECT_EQ(ProgressText(), "Not saved: that file is the source");
    QApplication::processEvents();
    EXPECT_FALSE(App().form2->Timer1().isActive()) << "no render starts";
    EXPECT_EQ(test::ReadFileBytes(source), bytes);
  }
}

TEST_F(RenderWindowTest, ProgressHandlerFollowsTheTimeReports) {
  UseSource(work_ / "in.wav", 1);
  App().SourceDuration = "225";
  Form2& form2 = LoadForm2(main_);
  form2.Timer1().stop();
  EXPECT_EQ(form2.PBar().Max(), 225);

  form2.objDOS_ReceiveOutputs("size=  1kB time=00:00:45.00 bitrate=");
  EXPECT_EQ(form2.PBar().Value(), 45);
  EXPECT_EQ(form2.Label1(2).text(), "Progress: 00.00% Completed");
  EXPECT_EQ(main_->windowTitle(), "No Caption Set");

  // A report split between two reads counts once its time has arrived.
  form2.objDOS_ReceiveOutputs("size=  2kB time=00:01:2");
  EXPECT_EQ(form2.PBar().Value(), 45);
  EXPECT_EQ(form2.Label1(2).text(), "Progress: 00.00% Completed");
  form2.objDOS_ReceiveOutputs("3.45 bitrate=");
  EXPECT_EQ(form2.PBar().Value(), 83);
  EXPECT_EQ(form2.Label1(2).text(), "Progress: 20.00% Completed");

  App().MainWindowMinimized = true;
  form2.objDOS_ReceiveOutputs("  timestamp    : 2021-01-01\n");
  EXPECT_EQ(form2.PBar().Value(), 83) << "no time after the word";
  EXPECT_EQ(form2.Label1(2).text(), "Progress: 36.89% Completed");
  EXPECT_EQ(main_->windowTitle(), "Crop:  36.89%");

  form2.objDOS_ReceiveOutputs("time=00:04:00.00");
  EXPECT_EQ(form2.PBar().Value(), 83) << "beyond the upper limit the bar refuses";
  form2.objDOS_ReceiveOutputs("frame=1 fps=0");
  EXPECT_EQ(form2.Label1(2).text(), "Progress: 36.89% Completed") << "no report, no change";

  form2.Unload();
  EXPECT_EQ(main_->windowTitle(), "Veltrano Graphic Equalizer") << "closing gives the title back";
}

TEST_F(RenderWindowTest, ClosingMidRenderStopsTheToolAndKeepsTheReplacedFile) {
  UseSource(work_ / "long.wav", 240);
  SetChain(3, "6", 3);
  // At playback speed the render lasts long enough to be closed mid-way on any machine.
  test::WriteToolFrontEnd(program_.path(), "ffmpeg", test::kAtPlaybackSpeed);
  const auto out = work_ / "out.wav";
  test::WriteFileBytes(out, "the render the user chose to replace");
  ChooseOutput(out);
  StartSaveAs(*main_);
  QPointer<Form2> form2 = App().form2;
  ASSERT_TRUE(form2);
  // The job runs inside the window's timer event and lets events through while it reads
  // the tool's output; a watcher timer presses "Close" from there while ffmpeg runs. (The
  // render is fast: its first progress report may come with its last.)
  bool closedMidJob = false;
  QTimer watcher;
  watcher.setInterval(5);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (form2 && form2->JobRunning() && test::ChildRunning("ffmpeg") && !closedMidJob) {
      closedMidJob = true;
      form2->Command1().click();
    }
  });
  watcher.start();
  ASSERT_TRUE(WaitFor([&] { return form2.isNull(); }, 60000));
  watcher.stop();
  EXPECT_TRUE(closedMidJob);
  EXPECT_EQ(test::ReadFileBytes(out), "the render the user chose to replace");
  EXPECT_TRUE(test::StagedFilesIn(work_.path()).empty());
  EXPECT_TRUE(WaitFor([] { return test::ChildProcesses().empty(); }, 5000))
      << "the stopped ffmpeg is reaped";

  // The next Save As loads the window afresh and renders again.
  ChooseOutput(work_ / "again.wav");
  SetChain(3, "6", 1);
  App().SourceDuration = "240";
  StartSaveAs(*main_);
  ASSERT_TRUE(App().form2);
  EXPECT_NE(App().form2.data(), form2.data());
  EXPECT_TRUE(App().form2->Timer1().isActive());
}

TEST_F(RenderWindowTest, ClosingWithinTheFirstSecondStartsNoJob) {
  UseSource(work_ / "in.wav", 1);
  SetChain(-1, "");
  const auto out = work_ / "out.wav";
  ChooseOutput(out);
  StartSaveAs(*main_);
  ASSERT_TRUE(App().form2);
  App().form2->Command1().click();
  ASSERT_TRUE(WaitFor([] { return App().form2.isNull(); }));
  QTimer::singleShot(1500, [] {});
  WaitFor([] { return false; }, 1500);
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_TRUE(test::StagedFilesIn(work_.path()).empty()) << "the placeholder does not stay behind";
}

TEST_F(RenderWindowTest, ASecondSaveAsRendersItsOwnFileAndNeverRelabelsARunningRender) {
  UseSource(work_ / "long.wav", 30);
  SetChain(3, "6");
  test::WriteToolFrontEnd(program_.path(), "ffmpeg", test::kAtPlaybackSpeed);
  const auto first = work_ / "first.wav";
  ChooseOutput(first);
  StartSaveAs(*main_);
  QPointer<Form2> running = App().form2;
  ASSERT_TRUE(running);

  // While the render runs, Save As opens no dialog and the window keeps its own output.
  int dialogs = 0;
  bool triedMidJob = false;
  SetFileDialogScript([&](DialogKind, const FileDialogRequest&) {
    ++dialogs;
    return std::optional<FileDialogAnswer>({(work_ / "second.wav").string(), 0});
  });
  QTimer watcher;
  watcher.setInterval(5);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (!triedMidJob && running && running->JobRunning() && test::ChildRunning("ffmpeg")) {
      triedMidJob = true;
      StartSaveAs(*main_);
      running->Unload();  // the user closes it: the first render is stopped
    }
  });
  watcher.start();
  ASSERT_TRUE(WaitFor([&] { return running.isNull(); }, 60000));
  watcher.stop();
  ASSERT_TRUE(triedMidJob);
  EXPECT_EQ(dialogs, 0);
  EXPECT_FALSE(std::filesystem::exists(work_ / "second.wav"));

  // Once a render has ended, the next Save As gets a window of its own and renders.
  UseSource(work_ / "short.wav", 2);
  const auto done = work_ / "done.wav";
  ChooseOutput(done);
  StartSaveAs(*main_);
  ASSERT_TRUE(WaitForJobEnd());
  QPointer<Form2> ended = App().form2;
  const auto again = work_ / "again.wav";
  ChooseOutput(again);
  StartSaveAs(*main_);
  ASSERT_TRUE(App().form2);
  EXPECT_NE(App().form2.data(), ended.data()) << "the ended window is not relabelled";
  EXPECT_EQ(App().form2->Label1(1).text().toStdString(), again.string());
  ASSERT_TRUE(WaitForJobEnd());
  EXPECT_TRUE(test::CompletedPeak(ProgressText())) << ProgressText();
  auto duration = test::ProbeDurationSeconds(again);
  ASSERT_TRUE(duration);
  EXPECT_NEAR(*duration, 2.0, 0.05);
}

}  // namespace
}  // namespace veq
