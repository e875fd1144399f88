// A file the user chose to replace, from the window (Save As, after the question) or the
// command line (--overwrite), stays the user's file: its owner and group, its mode and its user
// extended attributes pass to the render; a name that is the user's link to it stays a link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QTest>

#include "app_fixture.h"
#include "cli/cli_process.h"
#include "reliability_support.h"
#include "support/attribute_folder.h"
#include "support/audio_tools.h"
#include "ui/app_state.h"
#include "ui/form2.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

enum class Through { kWindow, kCommandLine };
enum class Name { kTheFile, kALinkToIt };

struct Replaced {
  const char* label;
  Through through;
  Name name;
};

void PrintTo(const Replaced& replaced, std::ostream* out) {
  *out << replaced.label;
}

const Replaced kReplaced[] = {
    {"WindowFile", Through::kWindow, Name::kTheFile},
    {"WindowLink", Through::kWindow, Name::kALinkToIt},
    {"CommandLineFile", Through::kCommandLine, Name::kTheFile},
    {"CommandLineLink", Through::kCommandLine, Name::kALinkToIt},
};

class ReplacedFileTest : public test::AppTest, public ::testing::WithParamInterface<Replaced> {};

TEST_P(ReplacedFileTest, TheRenderTakesTheOwnerModeAttributesAndLinkOfTheFileItReplaces) {
  const Replaced& c = GetParam();
  const test::AttributeFolder folder;
  if (folder.path().empty()) GTEST_SKIP() << "no file system here keeps user attributes";
  const bool root = geteuid() == 0;
  const fs::path out = folder.path() / "out";
  const fs::path library = folder.path() / "library";
  fs::create_directories(out);
  fs::create_directories(library);
  const fs::path chosen = out / "song.wav";
  const fs::path file = c.name == Name::kTheFile ? chosen : library / "master.wav";
  test::WriteFileBytes(file, "an older render");
  ASSERT_EQ(setxattr(file.c_str(), "user.comment", "mastered twice", 14, 0), 0);
  ASSERT_EQ(setxattr(file.c_str(), "user.rating", "5", 1, 0), 0);
  if (root) {
    ASSERT_EQ(chown(file.c_str(), 4321, 4322), 0);
  }
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  if (c.name == Name::kALinkToIt) fs::create_symlink("../library/master.wav", chosen);

  if (c.through == Through::kWindow) {
    OpenGeneratedSource("song.wav", 1);
    AnswerDialogs({chosen.string()});
    QTest::mouseClick(&form().Command1(3), Qt::LeftButton);
    ASSERT_TRUE(App().form2);
    ASSERT_TRUE(test::WaitFor(test::RenderEnded, 60000));
    const std::string caption = App().form2->Label1(2).text().toStdString();
    EXPECT_EQ(caption.rfind("Progress: 100% Completed", 0), 0u) << caption;
  } else {
    test::WriteFileBytes(program_ / "AppPresets.ini",
                         "[Preset#1]\nFrequency=0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:-6:0:0:0:0:0:"
                         "0:0:0:0:0:0:0:0:LowCut=1:Range=0:BandWidth=001:AudioGain=100\n");
    test::GenerateAudio(work_ / "song.wav", 1);
    const test::CliRun run =
        test::RunCli({"--render", "1", "song.wav", "--out", out.string(), "--overwrite"},
                     program_.path(), work_.path());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out.rfind("done: " + chosen.string(), 0), 0u) << run.out;
  }

  EXPECT_NEAR(test::ProbeDurationSeconds(file).value_or(0), 1.0, 0.05) << "the render is there";
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
  }
  EXPECT_EQ(test::AttributeOf(file, "user.comment"), "mastered twice");
  EXPECT_EQ(test::AttributeOf(file, "user.rating"), "5");
  if (c.name == Name::kALinkToIt) {
    EXPECT_TRUE(fs::is_symlink(chosen)) << "the link stays a link";
    EXPECT_EQ(fs::read_symlink(chosen), "../library/master.wav");
  }
  EXPECT_EQ(test::FolderEntries(out), std::set<std::string>{"song.wav"});
  EXPECT_EQ(test::FolderEntries(library), c.name == Name::kTheFile
                                              ? std::set<std::string>{}
                                              : std::set<std::string>{"master.wav"});
}

INSTANTIATE_TEST_SUITE_P(Replaced, ReplacedFileTest, ::testing::ValuesIn(kReplaced),
                         [](const ::testing::TestParamInfo<Replaced>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
}  // namespace veq
