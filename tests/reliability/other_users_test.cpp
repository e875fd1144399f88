// Another local user who may write the output's folder lies in wait for the program's
// temporary names and swaps each for a symbolic link to a file of the victim's, the moment the
// name appears. The render must never write through such a link: the victim's
// file stays byte for byte, and the render is either done into a file of the victim's own under
// the chosen name or refused.
#include "support/other_users.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTest>

#include "app_fixture.h"
#include "cli/cli_process.h"
#include "reliability_support.h"
#include "support/audio_tools.h"
#include "ui/app_state.h"
#include "ui/form2.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

const std::string kVictimsWords = "the victim's own words, not to be overwritten\n";
const std::string kOlderRender = "an older render the victim chose to replace";

enum class Folder {
  kGroupShared,  // 2775: the victim and the other user share its group
  kOpenToAll     // 0777, without the sticky bit
};
enum class Staging {
  kUnnamed,  // the file system has unnamed files
  kNamed     // it has none: the program falls back to a named staged file
};

struct Swap {
  const char* label;
  Folder folder;
  bool replace;  // the chosen name holds an older render of the victim's
  Staging staging;
};

void PrintTo(const Swap& swap, std::ostream* out) {
  *out << swap.label;
}

void Own(const fs::path& path, uid_t uid, gid_t gid, mode_t mode) {
  ASSERT_EQ(chown(path.c_str(), uid, gid), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool regular = false;
  uid_t owner = 0;
};

FileIdentity IdentityOf(const fs::path& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return {};
  return {info.st_dev, info.st_ino, S_ISREG(info.st_mode), info.st_uid};
}

// The shared folder and the victim's home in a tree every user may pass through.
struct SharedTree {
  explicit SharedTree(const test::OtherUserIds& ids, Folder kind) {
    chmod(root.path().c_str(), 0755);
    fs::create_directories(home);
    fs::create_directories(shared);
    Own(home, ids.victim, ids.victim, 0700);
    if (kind == Folder::kGroupShared) {
      Own(shared, 0, ids.group, 02775);
    } else {
      Own(shared, 0, 0, 0777);
    }
    test::WriteFileBytes(victimsFile, kVictimsWords);
    Own(victimsFile, ids.victim, ids.victim, 0644);
  }

  test::TempDir root;
  const fs::path home = root / "home";
  const fs::path shared = root / "shared";
  const fs::path victimsFile = home / "victim.txt";
};

const Swap kCliSwaps[] = {
    {"GroupFolderNewOutput", Folder::kGroupShared, false, Staging::kUnnamed},
    {"GroupFolderReplaced", Folder::kGroupShared, true, Staging::kUnnamed},
    {"OpenFolderNewOutput", Folder::kOpenToAll, false, Staging::kUnnamed},
    {"OpenFolderReplaced", Folder::kOpenToAll, true, Staging::kUnnamed},
    {"GroupFolderNewOutputNamedStaging", Folder::kGroupShared, false, Staging::kNamed},
    {"GroupFolderReplacedNamedStaging", Folder::kGroupShared, true, Staging::kNamed},
    {"OpenFolderNewOutputNamedStaging", Folder::kOpenToAll, false, Staging::kNamed},
    {"OpenFolderReplacedNamedStaging", Folder::kOpenToAll, true, Staging::kNamed},
};

class CliSymlinkSwapTest : public ::testing::TestWithParam<Swap> {};

// The victim renders from the command line as a user of its own.
TEST_P(CliSymlinkSwapTest, TheVictimsFileStaysAndTheOutputIsTheVictimsOrRefused) {
  const Swap& c = GetParam();
  const std::optional<test::OtherUserIds> ids = test::FreeUserIds();
  if (!ids) GTEST_SKIP() << "acting as other users needs root";
  SharedTree tree(*ids, c.folder);
  const fs::path program = tree.root / "program";
  fs::create_directories(program);
  test::WriteFileBytes(program / "AppPresets.ini",
                       "[Preset#1]\nFrequency=0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:-6:0:0:0:0:0:0:"
                       "0:0:0:0:0:0:0:LowCut=1:Range=0:BandWidth=001:AudioGain=100\n");
  chmod((program / "AppPresets.ini").c_str(), 0644);
  const fs::path source = tree.home / "song.wav";
  test::GenerateAudio(source, 1);
  Own(source, ids->victim, ids->victim, 0644);
  const fs::path output = tree.shared / "song.wav";
  if (c.replace) {
    test::WriteFileBytes(output, kOlderRender);
    Own(output, ids->victim, ids->group, 0664);
  }
  const FileIdentity victimsBefore = IdentityOf(tree.victimsFile);

  test::NameSwapper swapper(tree.shared, tree.victimsFile, ids->attacker, ids->group, {"song.wav"});
  ASSERT_TRUE(swapper.Ready());
  std::vector<std::string> arguments = {"--render", "1", "song.wav", "--out", tree.shared.string()};
  if (c.replace) arguments.push_back("--overwrite");
  test::CliRunAs as;
  as.uid = ids->victim;
  as.gid = ids->group;
  as.refuseUnnamedFiles = c.staging == Staging::kNamed;
  const test::CliRun run = test::RunCli(
      arguments, program, tree.home,
      {"HOME=" + tree.home.string(), "XDG_CONFIG_HOME=" + (tree.home / ".config").string()}, as);
  const int swaps = swapper.Stop();

  EXPECT_TRUE(test::ReadFileBytes(tree.victimsFile) == kVictimsWords)
      << "the victim's file was written";
  const FileIdentity victimsAfter = IdentityOf(tree.victimsFile);
  EXPECT_TRUE(victimsAfter.regular);
  EXPECT_EQ(victimsAfter.inode, victimsBefore.inode) << "the victim's file was not replaced";

  const std::string line = run.out.substr(0, run.out.find('\n'));
  RecordProperty("outcome", line);
  if (line.rfind("done: ", 0) == 0) {
    EXPECT_EQ(run.status, 0);
    const FileIdentity rendered = IdentityOf(output);
    EXPECT_TRUE(rendered.regular) << "the chosen name holds a file, not a link";
    EXPECT_EQ(rendered.owner, ids->victim);
    EXPECT_NEAR(test::ProbeDurationSeconds(output).value_or(0), 1.0, 0.05);
  } else {
    EXPECT_EQ(line.rfind("failed: song.wav: ", 0), 0u) << run.out << run.err;
    EXPECT_EQ(run.status, 1);
    if (c.replace) {
      EXPECT_EQ(test::ReadFileBytes(output), kOlderRender) << "a refused render replaces nothing";
    }
  }
  if (c.staging == Staging::kUnnamed && !c.replace) {
    // A new output takes its name straight from the unnamed file: no other name appeared.
    EXPECT_EQ(swapper.Tries(), 0);
    EXPECT_EQ(line.rfind("done: ", 0), 0u) << line << run.err;
  } else {
    // The program's folder for its names appeared, and was set upon.
    EXPECT_GE(swapper.Tries(), 1);
  }
  RecordProperty("swaps", swaps);
}

INSTANTIATE_TEST_SUITE_P(Swaps, CliSymlinkSwapTest, ::testing::ValuesIn(kCliSwaps),
                         [](const ::testing::TestParamInfo<Swap>& info) {
                           return std::string(info.param.label);
                         });

const Swap kWindowSwaps[] = {
    {"GroupFolder", Folder::kGroupShared, true, Staging::kUnnamed},
    {"OpenFolder", Folder::kOpenToAll, true, Staging::kUnnamed},
};

class WindowSymlinkSwapTest : public test::AppTest, public ::testing::WithParamInterface<Swap> {};

// The victim is the window's user (root here), replacing an older render after the save
// dialog's question.
TEST_P(WindowSymlinkSwapTest, TheVictimsFileStaysAndTheOutputIsTheVictimsOrRefused) {
  const Swap& c = GetParam();
  const std::optional<test::OtherUserIds> ids = test::FreeUserIds();
  if (!ids) GTEST_SKIP() << "acting as another user needs root";
  SharedTree tree(*ids, c.folder);
  Own(tree.home, 0, 0, 0700);
  Own(tree.victimsFile, 0, 0, 0644);
  const FileIdentity victimsBefore = IdentityOf(tree.victimsFile);
  const fs::path source = OpenGeneratedSource("song.wav", 1);
  const fs::path output = tree.shared / "song.wav";
  test::WriteFileBytes(output, kOlderRender);

  std::optional<test::NameSwapper> swapper;
  swapper.emplace(tree.shared, tree.victimsFile, ids->attacker, ids->group,
                  std::set<std::string>{"song.wav"});
  ASSERT_TRUE(swapper->Ready());
  AnswerDialogs({output.string()});
  QTest::mouseClick(&form().Command1(3), Qt::LeftButton);
  ASSERT_TRUE(App().form2);
  ASSERT_TRUE(test::WaitFor(test::RenderEnded, 60000));
  swapper->Stop();
  const int tries = swapper->Tries();
  swapper.reset();

  EXPECT_TRUE(test::ReadFileBytes(tree.victimsFile) == kVictimsWords)
      << "the victim's file was written";
  const FileIdentity victimsAfter = IdentityOf(tree.victimsFile);
  EXPECT_TRUE(victimsAfter.regular);
  EXPECT_EQ(victimsAfter.inode, victimsBefore.inode);
  const std::string caption = App().form2->Label1(2).text().toStdString();
  RecordProperty("outcome", caption);
  if (caption.rfind("Progress: 100% Completed", 0) == 0) {
    const FileIdentity rendered = IdentityOf(output);
    EXPECT_TRUE(rendered.regular) << "the chosen name holds a file, not a link";
    EXPECT_EQ(rendered.owner, 0u);
    EXPECT_NEAR(test::ProbeDurationSeconds(output).value_or(0), 1.0, 0.05);
  } else {
    EXPECT_EQ(caption.rfind("Render Failed: ", 0), 0u) << caption;
    EXPECT_EQ(test::ReadFileBytes(output), kOlderRender) << "a refused render replaces nothing";
  }
  EXPECT_GE(tries, 1) << "the program's folder for its names appeared, and was set upon";
  EXPECT_TRUE(test::WaitFor([] { return test::ChildProcesses().empty(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Swaps, WindowSymlinkSwapTest, ::testing::ValuesIn(kWindowSwaps),
                         [](const ::testing::TestParamInfo<Swap>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
}  // namespace veq
