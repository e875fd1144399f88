// The pieces of the live preview below the window: the azmq filter's address, the player's
// output, the private address, and the channel to a real ffmpeg's azmq filter.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "jobs/live_preview.h"
#include "jobs/player_address.h"
#include "jobs/player_output.h"
#include "support/audio_tools.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

// Sets an environment variable for the scope, and puts the old value back.
class EnvOverride {
 public:
  // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
  // literals. The old value is copied before setenv, which may invalidate what getenv returned.
  EnvOverride(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvOverride() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  // No value means that the variable was not set, which is restored with unsetenv; that differs
  // from a variable set to an empty text.
  std::optional<std::string> old_;
};

// Polls on the calling thread, so the condition may do work of its own, as the ReadReplies calls
// below do. It is tried at least once, even with a limit of zero.
bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Masks off the file type and keeps the permission and special bits. A path that cannot be read
// gives 0, which fails a comparison with 0700.
mode_t ModeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(AzmqFilterTest, FfmpegBindsAnAddressWhosePathNeedsEscaping) {
  test::TempDir work;
  // These characters mean something in ffmpeg's filter syntax: a comma separates filters, a
  // semicolon chains, brackets enclose link labels, a colon separates options, and quotes and
  // backslashes escape.
  for (const char* name : {"plain", "a b", "c,o;m[m]a=", "q'u\\o:te", "odd ,;'[x]: name"}) {
    const std::string folder = (work / name).string();
    std::filesystem::create_directory(folder);
    const std::string socket = folder + "/player";
    // The volume filter behind the address shows that the escaping also ends in the right place: a
    // quote left open would swallow it.
    const test::ToolResult run = test::RunTool(
        {"ffmpeg", "-hide_banner", "-nostdin", "-f", "lavfi", "-i", "sine=duration=0.2", "-af",
         AzmqFilter("ipc://" + socket) + ",volume=1", "-f", "null", "-"});
    EXPECT_EQ(run.exit_code, 0) << name << ": " << run.output;
    struct stat info;
    // The exit code alone is not enough, since a wrongly unescaped path could still be bound under
    // another name.
    ASSERT_EQ(lstat(socket.c_str(), &info), 0) << name << ": the filter bound the path as given";
    EXPECT_TRUE(S_ISSOCK(info.st_mode)) << name;
  }
}

TEST(PlayerOutputTest, ReadsThePositionAndTheLastMessageFromLinesCutAnywhere) {
  PlayerOutput output;
  output.Add("Input #0, wav, from 'a.wav':\n  Duration: 00:00:03.00, bitrate: 705 kb/s\n");
  // The second status line is cut inside its number: "1.2" arrives here and "3" with the next
  // piece, so the position must be read from the joined line as 1.23.
  output.Add("    nan    :  0.000 fd=   0 aq=    0KB vq=    0KB sq=    0B f=0/0   \r   1.2");
  EXPECT_FALSE(output.Played()) << "nan is no position";
  output.Add("3 M-A:  0.000 fd=   0 aq=   12KB vq=    0KB sq=    0B f=0/0   \r");
  ASSERT_TRUE(output.Position());
  EXPECT_DOUBLE_EQ(*output.Position(), 1.23);
  output.Add("  12.50 M-A: -0.000 fd=   0 aq=   10KB vq=    0KB sq=    0B f=0/0   \r");
  EXPECT_DOUBLE_EQ(*output.Position(), 12.5);
  // Status lines end in a carriage return and are not messages, so the last message is still the
  // Duration line, with its indentation.
  EXPECT_EQ(output.LastMessage(), "  Duration: 00:00:03.00, bitrate: 705 kb/s");
  EXPECT_FALSE(output.Ended());
  output.Add("a.wav: No such file or directory");
  // The new text has no line end yet and may still grow, so it does not replace the last message
  // until the output ends.
  EXPECT_EQ(output.LastMessage(), "  Duration: 00:00:03.00, bitrate: 705 kb/s");
  output.Add("");
  EXPECT_TRUE(output.Ended());
  EXPECT_EQ(output.LastMessage(), "a.wav: No such file or directory") << "the end closes the line";
}

TEST(PlayerAddressTest, AFreshFolderOnlyTheUserCanEnterInThePrivateRuntimeFolder) {
  test::TempDir runtime;  // mkdtemp: mode 0700
  // Declared after the folder and so destroyed before it: the variable is restored while the
  // folder still exists.
  const EnvOverride xdg("XDG_RUNTIME_DIR", runtime.path().string());
  std::string folder;
  {
    const std::unique_ptr<PlayerAddress> address = PlayerAddress::Create();
    ASSERT_TRUE(address);
    folder = address->Folder();
    EXPECT_EQ(std::filesystem::path(folder).parent_path(), runtime.path());
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(address->Endpoint(), "ipc://" + folder + "/player");
    // Created while the first address is alive, so the two folders exist side by side and must
    // differ.
    const std::unique_ptr<PlayerAddress> other = PlayerAddress::Create();
    ASSERT_TRUE(other);
    EXPECT_NE(other->Folder(), folder) << "every player has a folder of its own";
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(PlayerAddressTest, ARuntimeFolderThatIsNotPrivateOrTooLongIsPassedOver) {
  test::TempDir temporary;
  const EnvOverride tmp("TMPDIR", temporary.path().string());
  test::TempDir open;
  // Others may enter this folder, which is enough to rule it out although its path is short.
  chmod(open.path().c_str(), 0755);
  test::TempDir deep;
  // A Unix socket address on Linux holds 108 bytes, so a folder path of at least 110 characters
  // leaves no room for the socket. The mode is set to 0700 below so that the length is the only
  // reason to pass it over.
  std::filesystem::path long_path = deep.path();
  while (long_path.string().size() < 110) long_path /= "a-long-folder-name";
  std::filesystem::create_directories(long_path);
  chmod(long_path.c_str(), 0700);
  for (const std::filesystem::path& runtime : {open.path(), long_path}) {
    const EnvOverride xdg("XDG_RUNTIME_DIR", runtime.string());
    const std::unique_ptr<PlayerAddress> address = PlayerAddress::Create();
    ASSERT_TRUE(address) << runtime;
    // Either way the new folder lands directly in TMPDIR, still with mode 0700.
    EXPECT_EQ(std::filesystem::path(address->Folder()).parent_path(), temporary.path()) << runtime;
    EXPECT_EQ(ModeOf(address->Folder()), 0700u);
  }
}

TEST(PlayerAddressTest, RemovesTheSocketThePlayerLeftAndNothingElse) {
  test::TempDir temporary;
  const EnvOverride tmp("TMPDIR", temporary.path().string());
  const EnvOverride xdg("XDG_RUNTIME_DIR", "");
  std::string folder;
  {
    const std::unique_ptr<PlayerAddress> address = PlayerAddress::Create();
    ASSERT_TRUE(address);
    folder = address->Folder();
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // Zeroing the structure also terminates the path, since the copy below brings no terminator.
    sockaddr_un name{};
    name.sun_family = AF_UNIX;
    const std::string path = folder + "/player";
    std::copy(path.begin(), path.end(), name.sun_path);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&name), sizeof name), 0);
    // Closing a bound Unix socket leaves its file in place, which is the state a player leaves
    // behind.
    close(fd);
  }
  EXPECT_FALSE(std::filesystem::exists(folder));

  {
    const std::unique_ptr<PlayerAddress> address = PlayerAddress::Create();
    ASSERT_TRUE(address);
    folder = address->Folder();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // address is destroyed. An ordinary file under the socket's name must survive that, and its
    // folder with it.
    std::ofstream(folder + "/player") << "not a socket\n";
  }
  EXPECT_EQ(test::ReadFileBytes(folder + "/player"), "not a socket\n");
}

// What a player's -af item holds in front of the volume filter: the live filters.
PreviewExtras LiveExtras(const LivePreview& live) {
  PreviewExtras extras;
  extras.leadingFilters = live.LeadingFilters();
  // ffmpeg numbers the filters of a chain from 0 in their names, so the leading ones shift those
  // behind them: after two of them the volume is number 2 and the first band number 3, as in
  // Parsed_equalizer_3 below.
  extras.leadingFilterCount = LivePreview::kLeadingFilterCount;
  return extras;
}

// A real ffmpeg runs the item at real time, as a player would, until it ends.
class RunningFfmpeg {
 public:
  // The item is captured by value because the caller's text may be a temporary that is gone before
  // the thread reads it.
  explicit RunningFfmpeg(const std::string& item)
      : thread_([this, item] {
          result_ =
              test::RunTool({"ffmpeg", "-hide_banner", "-nostdin", "-re", "-f", "lavfi", "-i",
                             "sine=frequency=1000:duration=2", "-af", item, "-f", "null", "-"});
        }) {}
  ~RunningFfmpeg() { Join(); }
  // May be called repeatedly: the thread is joined once, and later calls return the stored result.
  // The reference is valid as long as this object.
  const test::ToolResult& Join() {
    if (thread_.joinable()) thread_.join();
    return result_;
  }

 private:
  // Written by the thread, so it may be read only after Join. It must stay declared before the
  // thread, which starts during construction and needs the result to exist already.
  test::ToolResult result_;
  std::thread thread_;
};

TEST(LivePreviewJobTest, ChangesReachTheRunningFiltersAndEachIsAnswered) {
  const std::unique_ptr<LivePreview> live = LivePreview::Create();
  ASSERT_TRUE(live);
  // The volume, then the 1 kHz band at a slider position.
  const auto item = [&](double gain, std::optional<int> position) {
    // The gain is the slider position negated: position 0 is written as g=-0, and position -1000
    // further down is sent as g 1000.
    ToolItem tool{gain, {}};
    if (position) tool.filters.push_back(EqFilter{18, 1, {*position, true}});
    return MakePreviewItem(tool, LiveExtras(*live));
  };
  ASSERT_EQ(PreviewItemText(item(1, 0)),
            live->LeadingFilters() + ",volume=1,equalizer=f=1000:width_type=o:width=1:g=-0");
  // Records the item the player was started with, the baseline against which later changes are
  // compared.
  live->PlayerStarts(item(1, 0));
  // Changed before the player listens: nothing goes yet ...
  EXPECT_TRUE(live->Follow(item(1, -12)));
  EXPECT_EQ(live->CommandsSent(), 0);
  // The tone plays for two seconds at real time, so the exchanges with this player have to fit
  // into that time.
  RunningFfmpeg player(PreviewItemText(item(1, 0)));
  // ... until its filter takes the channel: then what differs from its item.
  ASSERT_TRUE(Eventually(
      [&] {
        // Replies are taken in only when this is called, so the wait has to call it on every try.
        live->ReadReplies();
        return live->RepliesRead() == 1;
      },
      std::chrono::seconds(5)));
  EXPECT_EQ(live->Connections(), 1);
  EXPECT_TRUE(live->Follow(item(1.4, -12)));
  // The band's gain was sent when the filter connected and the volume just now; the unchanged band
  // is not sent again.
  EXPECT_EQ(live->CommandsSent(), 2);
  ASSERT_TRUE(Eventually(
      [&] {
        live->ReadReplies();
        return live->RepliesRead() == 2;
      },
      std::chrono::seconds(5)));
  EXPECT_EQ(live->LastReply(), "0 Success");
  EXPECT_EQ(live->TakeRefusal(), std::nullopt);

  // A gain the filter does not take (no slider gives it).
  EXPECT_TRUE(live->Follow(item(1.4, -1000)));
  ASSERT_TRUE(Eventually(
      [&] {
        live->ReadReplies();
        return live->RepliesRead() == 3;
      },
      std::chrono::seconds(5)));
  const std::optional<std::string> refusal = live->TakeRefusal();
  ASSERT_TRUE(refusal);
  // A refusal starts with the filter, the command and the value that were sent, followed by the
  // filter's own answer.
  EXPECT_EQ(refusal->rfind("Parsed_equalizer_3 g 1000: ", 0), 0u) << *refusal;
  EXPECT_EQ(refusal->find(": 0 Success"), std::string::npos) << *refusal;
  // Goes back to a gain the filter accepts, which is the fourth command and the value the next
  // filter must receive.
  EXPECT_TRUE(live->Follow(item(1.4, -12)));

  // Another chain shape is not sent: the player must be set up anew.
  EXPECT_FALSE(live->Follow(item(1.4, std::nullopt)));
  EXPECT_EQ(live->CommandsSent(), 4);
  EXPECT_EQ(player.Join().exit_code, 0) << player.Join().output;

  // A filter set up anew from the item (as ffplay does at a seek) binds the address again
  // and knows nothing of the commands: it gets every value that differs from the item.
  RunningFfmpeg again(PreviewItemText(item(1, 0)));
  ASSERT_TRUE(Eventually(
      [&] {
        live->ReadReplies();
        // The fourth answer, not waited for above, plus the two to the new filter's commands.
        return live->RepliesRead() == 6;
      },
      std::chrono::seconds(5)));
  EXPECT_EQ(live->Connections(), 2);
  EXPECT_EQ(live->CommandsSent(), 6) << "the volume and the band again";
  EXPECT_EQ(live->LastReply(), "0 Success");
  EXPECT_EQ(again.Join().exit_code, 0) << again.Join().output;

  live->PlayerEnded();
  // The change is still accepted, since the chain has the same shape, but nothing goes out.
  EXPECT_TRUE(live->Follow(item(2, -3)));
  EXPECT_EQ(live->CommandsSent(), 6) << "a player that has gone is not sent to";
}

// A change the player has not answered counts as overdue only once the player has played on
// for a while after it: a paused player takes no commands.
TEST(LivePreviewJobTest, AChangeIsOverdueWhenThePlayerPlaysOnWithoutAnswering) {
  const std::unique_ptr<LivePreview> live = LivePreview::Create();
  ASSERT_TRUE(live);
  live->PlayerStarts(MakePreviewItem(ToolItem{1, {}}, LiveExtras(*live)));
  live->PlayerAt(2.0);
  const auto soon = LivePreview::Clock::now() + LivePreview::kReplyLimit;
  EXPECT_FALSE(live->ReplyOverdue(soon)) << "nothing changed";
  // No filter ever takes the channel: the change waits.
  EXPECT_TRUE(live->Follow(MakePreviewItem(ToolItem{1.4, {}}, LiveExtras(*live))));
  // Taken after the change, so the full limit has certainly passed since then; the time computed
  // before it could fall just short.
  const auto later = LivePreview::Clock::now() + LivePreview::kReplyLimit;
  // The 100 milliseconds are slack for the time that passes between the change and reading the
  // clock.
  EXPECT_FALSE(live->ReplyOverdue(later - std::chrono::milliseconds(100)));
  EXPECT_FALSE(live->ReplyOverdue(later)) << "the player has not played since: paused";
  // Both conditions must hold: at the same late time, 0.1 seconds of further play is too little
  // and 0.3 seconds is enough.
  live->PlayerAt(2.1);
  EXPECT_FALSE(live->ReplyOverdue(later));
  live->PlayerAt(2.3);
  EXPECT_TRUE(live->ReplyOverdue(later));
  live->PlayerEnded();
  EXPECT_FALSE(live->ReplyOverdue(later)) << "an ended player is not waited for";
}

TEST(LivePreviewJobTest, APlayerThatCouldNotSetUpTheFilterSaysSo) {
  test::TempDir work;
  // The folder "missing" is never created, so the filter cannot bind its socket and ffmpeg fails
  // during setup.
  const test::ToolResult run = test::RunTool(
      {"ffmpeg", "-hide_banner", "-nostdin", "-f", "lavfi", "-i", "sine=duration=0.2", "-af",
       AzmqFilter("ipc://" + (work / "missing" / "player").string()) + ",volume=1", "-f", "null",
       "-"});
  EXPECT_NE(run.exit_code, 0);
  EXPECT_TRUE(LivePreview::FilterRefused(run.output)) << run.output;
  EXPECT_TRUE(LivePreview::FilterRefused("No such filter: 'azmq'\n"));
  const test::ToolResult plain =
      test::RunTool({"ffmpeg", "-hide_banner", "-nostdin", "-f", "lavfi", "-i", "sine=duration=0.2",
                     "-af", "volume=1", "-f", "null", "-"});
  // The same command without the azmq filter is the counterexample: ordinary output must not read
  // as a refusal.
  EXPECT_FALSE(LivePreview::FilterRefused(plain.output));
}

}  // namespace
}  // namespace veq
