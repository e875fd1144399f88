// The pieces of the live preview below the window: reading -af items as the tools' parser
// names their filters, the commands between two items, the player's output, the private
// address, and the channel to a real ffmpeg's azmq filter.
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

#include "jobs/filter_item.h"
#include "jobs/live_preview.h"
#include "jobs/player_address.h"
#include "jobs/player_output.h"
#include "support/audio_tools.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

// Sets an environment variable for the scope, and puts the old value back.
class EnvOverride {
 public:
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
  std::optional<std::string> old_;
};

bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

mode_t ModeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(FilterItemTest, FiltersAreNamedByTheirPlaceInTheItem) {
  const std::vector<ItemFilter> filters = ReadFilterItem(
      "azmq=bind_address=ipc\\\\:///run/user/0/f/player,volume=1.2,"
      "equalizer=f=1000:width_type=o:width=1:g=-0");
  ASSERT_EQ(filters.size(), 3u);
  EXPECT_EQ(filters[0].instance, "Parsed_azmq_0");
  EXPECT_EQ(filters[0].options, (Options{{"bind_address", "ipc:///run/user/0/f/player"}}));
  EXPECT_EQ(filters[1].instance, "Parsed_volume_1");
  EXPECT_EQ(filters[1].options, (Options{{"volume", "1.2"}}));
  EXPECT_EQ(filters[2].name, "equalizer");
  EXPECT_EQ(filters[2].instance, "Parsed_equalizer_2");
  EXPECT_EQ(filters[2].options,
            (Options{{"f", "1000"}, {"width_type", "o"}, {"width", "1"}, {"g", "-0"}}));
}

TEST(FilterItemTest, OneLevelOfEscapesAndQuotesGoesAtEachParser) {
  struct Case {
    const char* item;
    Options options;
  };
  const Case cases[] = {
      {"volume=1", {{"volume", "1"}}},           {"volume=volume=2", {{"volume", "2"}}},
      {"volume='0.5'", {{"volume", "0.5"}}},     {" volume = 3 ", {{"volume", "3"}}},
      {"equalizer=f=10\\\\:0", {{"f", "10:0"}}}, {"equalizer='f=1\\:2'", {{"f", "1:2"}}},
  };
  for (const Case& c : cases) {
    const std::vector<ItemFilter> filters = ReadFilterItem(c.item);
    ASSERT_EQ(filters.size(), 1u) << c.item;
    EXPECT_EQ(filters[0].options, c.options) << c.item;
  }
  EXPECT_TRUE(ReadFilterItem("[in]volume=1").empty());
  EXPECT_TRUE(ReadFilterItem("volume=1;volume=2").empty());
}

TEST(FilterItemTest, AnyEndpointStaysOneValueOfTheAzmqFilter) {
  for (const char* endpoint : {"ipc:///tmp/plain/player", "ipc:///tmp/a b/player",
                               "ipc:///tmp/c,o;m[m]a=/player", "ipc:///tmp/q'u\\o:te/player"}) {
    const std::vector<ItemFilter> filters = ReadFilterItem(AzmqFilter(endpoint) + ",volume=1");
    ASSERT_EQ(filters.size(), 2u) << endpoint;
    EXPECT_EQ(filters[0].options, (Options{{"bind_address", endpoint}})) << endpoint;
  }
}

TEST(FilterItemTest, FfmpegBindsAnAddressWhosePathNeedsEscaping) {
  test::TempDir work;
  const std::string folder = (work / "odd ,;'[x]: name").string();
  std::filesystem::create_directory(folder);
  const std::string socket = folder + "/player";
  const test::ToolResult run =
      test::RunTool({"ffmpeg", "-hide_banner", "-nostdin", "-f", "lavfi", "-i", "sine=duration=0.2",
                     "-af", AzmqFilter("ipc://" + socket) + ",volume=1", "-f", "null", "-"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  struct stat info;
  ASSERT_EQ(lstat(socket.c_str(), &info), 0) << "the filter bound the path as given";
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
}

TEST(LiveCommandsTest, OneCommandPerChangedValueElseNothing) {
  const std::string head = "azmq=bind_address=x,volume=1,";
  const std::string bands =
      "equalizer=f=19:width_type=o:width=1:g=-0,equalizer=f=25:width_type=o:width=1:g=3,"
      "equalizer=f=40:width_type=o:width=1:g=-0";
  const std::vector<ItemFilter> playing = ReadFilterItem(head + bands);
  struct Case {
    std::string wanted;
    std::optional<std::vector<std::string>> commands;
  };
  using Commands = std::vector<std::string>;
  const Case cases[] = {
      {head + bands, Commands{}},
      {head + "equalizer=f=19:width_type=o:width=1:g=-0,equalizer=f=25:width_type=o:width=1:g=-6,"
              "equalizer=f=40:width_type=o:width=1:g=-0",
       Commands{"Parsed_equalizer_3 g -6"}},
      {head + "equalizer=f=19:width_type=o:width=4:g=-0,equalizer=f=25:width_type=o:width=4:g=3,"
              "equalizer=f=40:width_type=o:width=4:g=-0",
       Commands{"Parsed_equalizer_2 width 4", "Parsed_equalizer_3 width 4",
                "Parsed_equalizer_4 width 4"}},
      {"azmq=bind_address=x,volume=1.4," + bands, Commands{"Parsed_volume_1 volume 1.4"}},
      {"azmq=bind_address=x,volume=-0.6,equalizer=f=19:width_type=o:width=1:g=12,"
       "equalizer=f=25:width_type=o:width=1:g=3,equalizer=f=40:width_type=o:width=1:g=-0",
       Commands{"Parsed_volume_1 volume -0.6", "Parsed_equalizer_2 g 12"}},
      // The low cut in place of the lowest bands: other filters.
      {head + "equalizer=f=1:width_type=o:width=25:g=-5,equalizer=f=40:width_type=o:width=1:g=-0",
       std::nullopt},
      // A band left out of the item.
      {head + "equalizer=f=19:width_type=o:width=1:g=-0,equalizer=f=40:width_type=o:width=1:g=-0",
       std::nullopt},
      // Another frequency or width type at the same place.
      {head + "equalizer=f=20:width_type=o:width=1:g=-0,equalizer=f=25:width_type=o:width=1:g=3,"
              "equalizer=f=40:width_type=o:width=1:g=-0",
       std::nullopt},
      {head + "equalizer=f=19:width_type=q:width=1:g=-0,equalizer=f=25:width_type=o:width=1:g=3,"
              "equalizer=f=40:width_type=o:width=1:g=-0",
       std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LiveCommands(playing, ReadFilterItem(c.wanted)), c.commands) << c.wanted;
  }
}

TEST(LiveCommandsTest, ABandLeftOutMovesTheNamesOfTheBandsAfterIt) {
  // The 20 Hz band is not in the item: the 25 Hz band is the third filter.
  const std::vector<ItemFilter> playing = ReadFilterItem(
      "volume=1,equalizer=f=19:width_type=o:width=1:g=-0,equalizer=f=25:width_type=o:width=1:g=3");
  const std::vector<ItemFilter> wanted = ReadFilterItem(
      "volume=1,equalizer=f=19:width_type=o:width=1:g=-0,equalizer=f=25:width_type=o:width=1:g=5");
  EXPECT_EQ(LiveCommands(playing, wanted), (std::vector<std::string>{"Parsed_equalizer_2 g 5"}));
}

TEST(PlayerOutputTest, ReadsThePositionAndTheLastMessageFromLinesCutAnywhere) {
  PlayerOutput output;
  output.Add("Input #0, wav, from 'a.wav':\n  Duration: 00:00:03.00, bitrate: 705 kb/s\n");
  output.Add("    nan    :  0.000 fd=   0 aq=    0KB vq=    0KB sq=    0B f=0/0   \r   1.2");
  EXPECT_FALSE(output.Played()) << "nan is no position";
  output.Add("3 M-A:  0.000 fd=   0 aq=   12KB vq=    0KB sq=    0B f=0/0   \r");
  ASSERT_TRUE(output.Position());
  EXPECT_DOUBLE_EQ(*output.Position(), 1.23);
  output.Add("  12.50 M-A: -0.000 fd=   0 aq=   10KB vq=    0KB sq=    0B f=0/0   \r");
  EXPECT_DOUBLE_EQ(*output.Position(), 12.5);
  EXPECT_EQ(output.LastMessage(), "  Duration: 00:00:03.00, bitrate: 705 kb/s");
  EXPECT_FALSE(output.Ended());
  output.Add("a.wav: No such file or directory");
  EXPECT_EQ(output.LastMessage(), "  Duration: 00:00:03.00, bitrate: 705 kb/s");
  output.Add("");
  EXPECT_TRUE(output.Ended());
  EXPECT_EQ(output.LastMessage(), "a.wav: No such file or directory") << "the end closes the line";
}

TEST(PlayerAddressTest, AFreshFolderOnlyTheUserCanEnterInThePrivateRuntimeFolder) {
  test::TempDir runtime;  // mkdtemp: mode 0700
  const EnvOverride xdg("XDG_RUNTIME_DIR", runtime.path().string());
  std::string folder;
  {
    const std::unique_ptr<PlayerAddress> address = PlayerAddress::Create();
    ASSERT_TRUE(address);
    folder = address->Folder();
    EXPECT_EQ(std::filesystem::path(folder).parent_path(), runtime.path());
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(address->Endpoint(), "ipc://" + folder + "/player");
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
  chmod(open.path().c_str(), 0755);
  test::TempDir deep;
  std::filesystem::path long_path = deep.path();
  while (long_path.string().size() < 110) long_path /= "a-long-folder-name";
  std::filesystem::create_directories(long_path);
  chmod(long_path.c_str(), 0700);
  for (const std::filesystem::path& runtime : {open.path(), long_path}) {
    const EnvOverride xdg("XDG_RUNTIME_DIR", runtime.string());
    const std::unique_ptr<PlayerAddress> address = PlayerAddress::Create();
    ASSERT_TRUE(address) << runtime;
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
    sockaddr_un name{};
    name.sun_family = AF_UNIX;
    const std::string path = folder + "/player";
    std::copy(path.begin(), path.end(), name.sun_path);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&name), sizeof name), 0);
    close(fd);
  }
  EXPECT_FALSE(std::filesystem::exists(folder));

  {
    const std::unique_ptr<PlayerAddress> address = PlayerAddress::Create();
    ASSERT_TRUE(address);
    folder = address->Folder();
    std::ofstream(folder + "/player") << "not a socket\n";
  }
  EXPECT_EQ(test::ReadFileBytes(folder + "/player"), "not a socket\n");
}

// A real ffmpeg runs the item at real time, as a player would, until it ends.
class RunningFfmpeg {
 public:
  explicit RunningFfmpeg(const std::string& item)
      : thread_([this, item] {
          result_ =
              test::RunTool({"ffmpeg", "-hide_banner", "-nostdin", "-re", "-f", "lavfi", "-i",
                             "sine=frequency=1000:duration=2", "-af", item, "-f", "null", "-"});
        }) {}
  ~RunningFfmpeg() { Join(); }
  const test::ToolResult& Join() {
    if (thread_.joinable()) thread_.join();
    return result_;
  }

 private:
  test::ToolResult result_;
  std::thread thread_;
};

TEST(LivePreviewJobTest, ChangesReachTheRunningFiltersAndEachIsAnswered) {
  const std::unique_ptr<LivePreview> live = LivePreview::Create();
  ASSERT_TRUE(live);
  const auto item = [&](const std::string& gain, const std::string& band) {
    return live->LeadingFilters() + ",volume=" + gain +
           ",equalizer=f=1000:width_type=o:width=1:g=" + band;
  };
  live->PlayerStarts(item("1", "-0"));
  // Changed before the player listens: nothing goes yet ...
  EXPECT_TRUE(live->Follow(item("1", "12")));
  EXPECT_EQ(live->CommandsSent(), 0);
  RunningFfmpeg player(item("1", "-0"));
  // ... until its filter takes the channel: then what differs from its item.
  ASSERT_TRUE(Eventually(
      [&] {
        live->ReadReplies();
        return live->RepliesRead() == 1;
      },
      std::chrono::seconds(5)));
  EXPECT_EQ(live->Connections(), 1);
  EXPECT_TRUE(live->Follow(item("1.4", "12")));
  EXPECT_EQ(live->CommandsSent(), 2);
  ASSERT_TRUE(Eventually(
      [&] {
        live->ReadReplies();
        return live->RepliesRead() == 2;
      },
      std::chrono::seconds(5)));
  EXPECT_EQ(live->LastReply(), "0 Success");
  EXPECT_EQ(live->TakeRefusal(), std::nullopt);

  EXPECT_TRUE(live->Follow(item("1.4", "loud")));
  ASSERT_TRUE(Eventually(
      [&] {
        live->ReadReplies();
        return live->RepliesRead() == 3;
      },
      std::chrono::seconds(5)));
  const std::optional<std::string> refusal = live->TakeRefusal();
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->rfind("Parsed_equalizer_3 g loud: ", 0), 0u) << *refusal;
  EXPECT_NE(refusal->find("Invalid argument"), std::string::npos) << *refusal;
  EXPECT_TRUE(live->Follow(item("1.4", "12")));

  // Another chain shape is not sent: the player must be set up anew.
  EXPECT_FALSE(live->Follow(live->LeadingFilters() + ",volume=1.4"));
  EXPECT_EQ(live->CommandsSent(), 4);
  EXPECT_EQ(player.Join().exit_code, 0) << player.Join().output;

  // A filter set up anew from the item (as ffplay does at a seek) binds the address again
  // and knows nothing of the commands: it gets every value that differs from the item.
  RunningFfmpeg again(item("1", "-0"));
  ASSERT_TRUE(Eventually(
      [&] {
        live->ReadReplies();
        return live->RepliesRead() == 6;
      },
      std::chrono::seconds(5)));
  EXPECT_EQ(live->Connections(), 2);
  EXPECT_EQ(live->CommandsSent(), 6) << "the volume and the band again";
  EXPECT_EQ(live->LastReply(), "0 Success");
  EXPECT_EQ(again.Join().exit_code, 0) << again.Join().output;

  live->PlayerEnded();
  EXPECT_TRUE(live->Follow(item("2", "3")));
  EXPECT_EQ(live->CommandsSent(), 6) << "a player that has gone is not sent to";
}

// A change the player has not answered counts as overdue only once the player has played on
// for a while after it: a paused player takes no commands.
TEST(LivePreviewJobTest, AChangeIsOverdueWhenThePlayerPlaysOnWithoutAnswering) {
  const std::unique_ptr<LivePreview> live = LivePreview::Create();
  ASSERT_TRUE(live);
  const std::string started = live->LeadingFilters() + ",volume=1";
  live->PlayerStarts(started);
  live->PlayerAt(2.0);
  const auto soon = LivePreview::Clock::now() + LivePreview::kReplyLimit;
  EXPECT_FALSE(live->ReplyOverdue(soon)) << "nothing changed";
  // No filter ever takes the channel: the change waits.
  EXPECT_TRUE(live->Follow(live->LeadingFilters() + ",volume=1.4"));
  const auto later = LivePreview::Clock::now() + LivePreview::kReplyLimit;
  EXPECT_FALSE(live->ReplyOverdue(later - std::chrono::milliseconds(100)));
  EXPECT_FALSE(live->ReplyOverdue(later)) << "the player has not played since: paused";
  live->PlayerAt(2.1);
  EXPECT_FALSE(live->ReplyOverdue(later));
  live->PlayerAt(2.3);
  EXPECT_TRUE(live->ReplyOverdue(later));
  live->PlayerEnded();
  EXPECT_FALSE(live->ReplyOverdue(later)) << "an ended player is not waited for";
}

TEST(LivePreviewJobTest, APlayerThatCouldNotSetUpTheFilterSaysSo) {
  test::TempDir work;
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
  EXPECT_FALSE(LivePreview::FilterRefused(plain.output));
}

}  // namespace
}  // namespace veq
