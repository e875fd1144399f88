// The chosen output under a render that is stopped, fails, may not replace it or is killed
// with the whole program, and sources that are no sound or no file: the name the user chose
// holds what it held before unless a render has finished, and nothing else is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>
#include <QTimer>
#include <chrono>
#include <thread>

#include "app_fixture.h"
#include "reliability_support.h"
#include "support/audio_tools.h"
#include "support/other_users.h"
#include "support/process_census.h"
#include "support/staged_files.h"
#include "support/tool_front_end.h"
#include "ui/app_state.h"
#include "ui/form2.h"

extern char** environ;

namespace veq {
namespace {

namespace fs = std::filesystem;

const std::string kOldBytes = "an older render the user chose to replace";

// An ffmpeg front end that notes each start in `log` before it does what `body` says.
void WriteNotingFfmpeg(const fs::path& programFolder, const fs::path& log,
                       const std::string& body) {
  test::WriteToolFrontEnd(programFolder, "ffmpeg",
                          "printf x >> " + test::ShellQuoted(log.string()) + "\n" + body);
}

int Starts(const fs::path& log) {
  std::error_code error;
  return fs::exists(log, error) ? static_cast<int>(fs::file_size(log)) : 0;
}

mode_t ModeOf(const fs::path& file) {
  struct stat info {};
  stat(file.c_str(), &info);
  return info.st_mode & 07777;
}

enum class Output { kOlderFile, kReadOnlyFile, kDeviceNode };
enum class Render { kStoppedMidWay, kFailsAfterWritingPart, kFinishes, kNotStarted };

struct Replace {
  const char* label;
  Output output;
  Render render;
  const char* caption;  // how the render window's progress text begins at the end
};

const Replace kReplaces[] = {
    {"ClosedMidRender", Output::kOlderFile, Render::kStoppedMidWay, "Progress: "},
    {"ToolFailsAfterWritingPart", Output::kOlderFile, Render::kFailsAfterWritingPart,
     "Render Failed: "},
    {"ReadOnlyFile", Output::kReadOnlyFile, Render::kNotStarted,
     "Not saved: that file is read-only"},
    {"DeviceNode", Output::kDeviceNode, Render::kNotStarted,
     "Not saved: that is not a regular file"},
    {"RenderFinishes", Output::kOlderFile, Render::kFinishes, "Progress: 100% Completed"},
};

void PrintTo(const Replace& replace, std::ostream* out) {
  *out << replace.label;
}

class ReplaceTest : public test::AppTest, public ::testing::WithParamInterface<Replace> {
 protected:
  test::TempDir logs_;
};

TEST_P(ReplaceTest, TheChosenFileKeepsItsBytesUnlessARenderFinishes) {
  const Replace& c = GetParam();
  const fs::path log = logs_ / "ffmpeg starts";
  const char* bodies[] = {test::kAtPlaybackSpeed, test::kWritesPartThenFails,
                          "exec \"$REAL\" \"$@\"", "exec \"$REAL\" \"$@\""};
  WriteNotingFfmpeg(program_.path(), log, bodies[static_cast<int>(c.render)]);
  const double seconds = c.render == Render::kStoppedMidWay ? 120 : 1;
  const fs::path source = OpenGeneratedSource("in.wav", seconds);
  const std::string sourceBytes = test::ReadFileBytes(source);

  const fs::path folder = work_ / "out";
  fs::create_directory(folder);
  const fs::path output = folder / "out.wav";
  switch (c.output) {
    case Output::kOlderFile:
    case Output::kReadOnlyFile:
      test::WriteFileBytes(output, kOldBytes);
      chmod(output.c_str(), c.output == Output::kReadOnlyFile ? 0444 : 0640);
      break;
    case Output::kDeviceNode:
      // The null device, as only root can make it (tests run as root).
      if (mknod(output.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "making a device node needs root";
      }
      break;
  }
  const mode_t modeBefore = ModeOf(output);

  // The render window's "Close", clicked once the render shows progress.
  QPointer<Form2> form2;
  bool closed = false;
  QTimer watcher;
  watcher.setInterval(5);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (!closed && form2 && form2->JobRunning() && form2->PBar().Value() > 0) {
      closed = true;
      QTest::mouseClick(&form2->Command1(), Qt::LeftButton);
    }
  });
  if (c.render == Render::kStoppedMidWay) watcher.start();

  AnswerDialogs({output.string()});
  QTest::mouseClick(&form().Command1(3), Qt::LeftButton);
  form2 = App().form2;
  ASSERT_TRUE(form2);
  if (c.render == Render::kStoppedMidWay) {
    ASSERT_TRUE(test::WaitFor([&] { return form2.isNull(); }, 60000));
    EXPECT_TRUE(closed);
  } else {
    ASSERT_TRUE(test::WaitFor(test::RenderEnded, 60000));
    const std::string caption = form2->Label1(2).text().toStdString();
    EXPECT_EQ(caption.rfind(c.caption, 0), 0u) << caption;
  }
  watcher.stop();

  EXPECT_EQ(Starts(log), c.render == Render::kNotStarted ? 0 : 1);
  EXPECT_EQ(test::FolderEntries(folder), std::set<std::string>{"out.wav"})
      << "no staged file is left";
  switch (c.output) {
    case Output::kOlderFile:
    case Output::kReadOnlyFile:
      if (c.render == Render::kFinishes) {
        EXPECT_NEAR(test::ProbeDurationSeconds(output).value_or(0), seconds, 0.05);
      } else {
        EXPECT_EQ(test::ReadFileBytes(output), kOldBytes);
      }
      EXPECT_EQ(ModeOf(output), modeBefore) << "a replaced file keeps its permissions";
      break;
    case Output::kDeviceNode:
      EXPECT_TRUE(fs::is_character_file(output));
      break;
  }
  EXPECT_EQ(test::ReadFileBytes(source), sourceBytes);
  EXPECT_TRUE(test::WaitFor([] { return test::ChildProcesses().empty(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Replace, ReplaceTest, ::testing::ValuesIn(kReplaces),
                         [](const ::testing::TestParamInfo<Replace>& info) {
                           return std::string(info.param.label);
                         });

enum class Kind { kPicture, kVideoOnly, kText, kEmpty, kPipe, kAudio };

struct Refused {
  const char* label;
  Kind source;
  const char* outputName;
  const char* caption;  // the render window's progress text
  int probes;           // how many times ffprobe ran
};

const std::string kLongName = std::string(252, 'n') + ".wav";  // 256 characters

const Refused kRefusals[] = {
    {"Picture", Kind::kPicture, "out.wav", "Not saved: no audio stream", 1},
    {"VideoOnly", Kind::kVideoOnly, "out.wav", "Not saved: no audio stream", 1},
    {"Text", Kind::kText, "out.wav", "Not saved: no audio stream", 1},
    {"EmptyFile", Kind::kEmpty, "out.mp3", "Not saved: no audio", 1},
    // A pipe would hold the probe up for ever: no tool runs at all.
    {"Pipe", Kind::kPipe, "out.wav", "Not saved: the source is not a regular file", 0},
    {"OutputNameTooLong", Kind::kAudio, kLongName.c_str(), "Not saved: the file name is too long",
     1},
};

void PrintTo(const Refused& refused, std::ostream* out) {
  *out << refused.label;
}

class RefusalTest : public test::AppTest, public ::testing::WithParamInterface<Refused> {
 protected:
  test::TempDir logs_;
};

TEST_P(RefusalTest, SaveAsSaysWhyAndWritesNothing) {
  const Refused& c = GetParam();
  const test::ToolRecorder recorder(program_.path(), logs_.path(), {"ffprobe", "ffplay", "ffmpeg"});
  fs::path source = work_ / "source";
  switch (c.source) {
    case Kind::kPicture:
    case Kind::kVideoOnly: {
      source += c.source == Kind::kPicture ? ".png" : ".mp4";
      const std::vector<std::string> frames =
          c.source == Kind::kPicture ? std::vector<std::string>{"-frames:v", "1"}
                                     : std::vector<std::string>{"-t", "1", "-c:v", "mpeg4"};
      std::vector<std::string> argv = {"ffmpeg", "-hide_banner",   "-y", "-f", "lavfi",
                                       "-i",     "testsrc=s=64x64"};
      argv.insert(argv.end(), frames.begin(), frames.end());
      argv.push_back(source.string());
      ASSERT_EQ(test::RunTool(argv).exit_code, 0);
      break;
    }
    case Kind::kText:
      source += ".wav";
      test::WriteFileBytes(source, "these are notes, not sound\n");
      break;
    case Kind::kEmpty:
      source += ".mp3";
      test::WriteFileBytes(source, "");
      break;
    case Kind::kPipe:
      source += ".wav";
      ASSERT_EQ(mkfifo(source.c_str(), 0644), 0);
      break;
    case Kind::kAudio:
      source += ".wav";
      test::GenerateAudio(source, 1);
      break;
  }
  const std::set<std::string> before = test::FolderEntries(work_.path());

  AnswerDialogs({source.string()});
  QTest::mouseClick(&form().Command1(0), Qt::LeftButton);
  ASSERT_TRUE(WaitForProbe());
  EXPECT_EQ(App().SourceShortPath, source.string());
  if (c.source == Kind::kPipe) {
    // The player would wait on the pipe for ever.
    QTest::mouseClick(&form().Command1(2), Qt::LeftButton);
    EXPECT_FALSE(form().PreviewPlaying());
    EXPECT_TRUE(recorder.Calls("ffplay").empty());
  }
  AnswerDialogs({(work_ / c.outputName).string()});
  QTest::mouseClick(&form().Command1(3), Qt::LeftButton);

  ASSERT_TRUE(App().form2);
  Form2& form2 = *App().form2;
  EXPECT_TRUE(form2.isVisible());
  EXPECT_EQ(form2.Label1(2).text().toStdString(), c.caption);
  EXPECT_EQ(form2.Label1(2).toolTip().toStdString(), c.caption);
  EXPECT_FALSE(form2.Timer1().isActive()) << "no render starts";
  EXPECT_EQ(recorder.Calls("ffprobe").size(), static_cast<size_t>(c.probes));
  EXPECT_TRUE(recorder.Calls("ffmpeg").empty());
  EXPECT_EQ(test::FolderEntries(work_.path()), before) << "nothing is written";
  EXPECT_TRUE(test::ChildProcesses().empty());

  QTest::mouseClick(&form2.Command1(), Qt::LeftButton);
  EXPECT_TRUE(test::WaitFor([] { return App().form2.isNull(); }));
}

INSTANTIATE_TEST_SUITE_P(Refused, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refused>& info) {
                           return std::string(info.param.label);
                         });

// This process adopts the orphans of the processes it starts while the object lives, so that
// a killed program's children can be waited for here.
class AdoptOrphans {
 public:
  AdoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
  ~AdoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

// Whether the process has ended within the limit: reaped here (it was adopted), gone, or a
// zombie waiting for another reaper.
bool EndsWithin(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  do {
    const pid_t reaped = waitpid(pid, nullptr, WNOHANG);
    if (reaped == pid || (reaped < 0 && errno == ECHILD)) {
      const std::string stat = test::ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
      const size_t close = stat.rfind(')');
      if (stat.empty() || (close != std::string::npos && stat[close + 2] == 'Z')) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

// The built program rendering from the command line is killed mid-render, as a crash or the
// system's out-of-memory killer would end it: its tools end with it, and the output's name
// holds what it held before. On a file system without unnamed files the staged file has a
// name, which goes too.
class KilledProgramTest : public ::testing::TestWithParam<bool> {};

TEST_P(KilledProgramTest, NoToolOutlivesItAndTheChosenNameHoldsNothingNew) {
  const bool unnamed = GetParam();
  const AdoptOrphans adopt;
  test::TempDir root;
  const fs::path program = root / "program";
  const fs::path work = root / "work";
  const fs::path out = work / "out";
  fs::create_directories(program);
  fs::create_directories(out);
  test::WriteFileBytes(program / "AppPresets.ini",
                       "[Preset#1]\nFrequency=0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:"
                       "0:0:0:-1:-2:-3:-4:LowCut=0:Range=1:BandWidth=012:AudioGain=100\n");
  test::WriteToolFrontEnd(program, "ffmpeg", test::kAtPlaybackSpeed);
  test::GenerateAudio(work / "long.wav", 120);
  test::WriteFileBytes(out / "long.wav", kOldBytes);

  std::vector<std::string> environment = {"VELTRANO_PROGRAM_FOLDER=" + program.string()};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable(*entry);
    if (variable.rfind("VELTRANO_PROGRAM_FOLDER=", 0) != 0) environment.push_back(variable);
  }
  std::vector<std::string> arguments = {
      VELTRANO_EQ_EXECUTABLE, "--render", "1", "long.wav", "--out", "out", "--overwrite"};
  std::vector<char*> argv;
  for (std::string& item : arguments) argv.push_back(item.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& item : environment) envp.push_back(item.data());
  envp.push_back(nullptr);
  // Only system calls between the fork and the exec: the test has other threads.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(null, fd);
    if (chdir(work.c_str()) != 0 || (!unnamed && !test::RefuseUnnamedFiles())) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }

  // Mid-render: ffmpeg runs and has written sound into the staged file.
  std::vector<test::ChildInfo> children;
  const bool rendering = test::WaitFor(
      [&] {
        children = test::ChildProcessesOf(pid);
        const auto staged = unnamed ? test::UnnamedFilesOf(pid, out) : test::StagedFilesIn(out);
        std::error_code error;
        return std::any_of(children.begin(), children.end(),
                           [](const auto& c) { return c.command == "ffmpeg"; }) &&
               staged.size() == (unnamed ? 1u : 2u) && fs::file_size(staged.back(), error) > 100000;
      },
      30000);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ASSERT_TRUE(rendering) << "the render was seen running";
  for (const test::ChildInfo& child : children) {
    EXPECT_TRUE(EndsWithin(child.pid, std::chrono::seconds(2))) << child.command;
  }
  // The staged file goes with the program; the old file is untouched.
  EXPECT_TRUE(test::WaitFor([&] { return test::StagedFilesIn(out).empty(); }, 2000));
  EXPECT_EQ(test::FolderEntries(out), std::set<std::string>{"long.wav"});
  EXPECT_EQ(test::ReadFileBytes(out / "long.wav"), kOldBytes);
  for (const test::ChildInfo& child : children) {
    if (kill(child.pid, SIGKILL) == 0) waitpid(child.pid, nullptr, 0);  // a survivor
  }
}

INSTANTIATE_TEST_SUITE_P(Staging, KilledProgramTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "UnnamedFile" : "NamedFile");
                         });

}  // namespace
}  // namespace veq
