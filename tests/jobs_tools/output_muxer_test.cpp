// ffmpeg writes a render's output through a descriptor, whose name says nothing of the format,
// and is told the format instead. Every extension this FFmpeg's muxers claim must render through
// the staged file exactly as ffmpeg renders it by name.
#include "jobs/output_muxer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "jobs/dos_outputs.h"
#include "jobs/render_job.h"
#include "jobs/staged_output.h"
#include "support/audio_tools.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

// Runs `work(i)` for i from 0 to count - 1 on a few threads: each runs the tools, whose start
// is most of the time.
void OnThreads(std::size_t count, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  const unsigned size = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
  for (unsigned t = 0; t < size; ++t) {
    threads.emplace_back([&] {
      for (std::size_t i; (i = next++) < count;) work(i);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

// The extensions the muxers of this FFmpeg list. A muxer that shares its name with another
// shows only the first in the listing: the audio-only Matroska muxer ("mka") is added by hand.
std::set<std::string> MuxerExtensions() {
  const std::string listing = test::RunTool({"ffmpeg", "-hide_banner", "-muxers"}).output;
  static const std::regex muxerLine(R"(^ +\.?E +([^ ]+) )");
  std::vector<std::string> muxers;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::smatch muxer;
    if (std::regex_search(line, muxer, muxerLine)) muxers.push_back(muxer[1].str());
  }
  std::vector<std::string> helps(muxers.size());
  OnThreads(muxers.size(), [&](std::size_t i) {
    helps[i] = test::RunTool({"ffmpeg", "-hide_banner", "-h", "muxer=" + muxers[i]}).output;
  });
  std::set<std::string> extensions = {"mka"};
  static const std::regex extensionLine(R"(Common extensions: ([^.]+)\.)");
  for (const std::string& help : helps) {
    std::smatch listed;
    if (!std::regex_search(help, listed, extensionLine)) continue;
    std::istringstream names(listed[1].str());
    for (std::string name; std::getline(names, name, ',');) {
      name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
      if (!name.empty()) extensions.insert(name);
    }
  }
  return extensions;
}

// A short tone, written with everything that could differ between two runs held still.
std::vector<std::string> ToneItems() {
  return {"ffmpeg",  "-hide_banner", "-nostdin", "-y",
          "-f",      "lavfi",        "-i",       "sine=frequency=440:sample_rate=8000:duration=0.2",
          "-fflags", "+bitexact",    "-flags",   "+bitexact"};
}

struct Outcome {
  bool written = false;
  std::string bytes;
  std::string said;  // the last line, when nothing was written
};

Outcome ByName(const fs::path& output) {
  std::vector<std::string> items = ToneItems();
  items.push_back(output.string());
  const test::ToolResult result = test::RunTool(items);
  if (result.exit_code == 0 && fs::exists(output)) return {true, test::ReadFileBytes(output), {}};
  return {false, {}, LastOutputLine(result.output)};
}

Outcome ThroughStaging(const fs::path& output) {
  StagedOutput::Problem problem;
  std::optional<StagedOutput> staged = StagedOutput::Create(output.string(), problem);
  if (!staged) return {false, {}, problem.reason};
  std::vector<std::string> items = ToneItems();
  for (const std::string& option : staged->FormatOptions()) items.push_back(option);
  items.push_back(staged->Path());
  DOSOutputs runner;
  runner.CommandLine("ffmpeg", items, {staged->Descriptor()});
  const std::string said = runner.ExecuteCommand();
  if (!RenderSucceeded(runner.ExitStatus(), staged->Path())) {
    return {false, {}, LastOutputLine(said)};
  }
  std::string error;
  if (staged->MoveToOutput(false, error) != StagedOutput::Move::kDone) return {false, {}, error};
  return {true, test::ReadFileBytes(output), {}};
}

TEST(OutputMuxerTest, EveryExtensionRendersThroughTheStagedFileAsByItsName) {
  const std::set<std::string> listed = MuxerExtensions();
  const std::vector<std::string> extensions(listed.begin(), listed.end());
  ASSERT_GT(extensions.size(), 100u) << "the muxers were listed";
  // Playlist formats write their segments as further files named after their own, which a
  // descriptor has not; the tags-only text format writes no sound, which is no render.
  const std::set<std::string> leftOut = {"m3u8", "mpd", "ffmeta"};
  test::TempDir dir;
  std::vector<Outcome> expected(extensions.size());
  std::vector<Outcome> staged(extensions.size());
  OnThreads(extensions.size(), [&](std::size_t i) {
    expected[i] = ByName(dir / ("by name." + extensions[i]));
    staged[i] = ThroughStaging(dir / ("staged." + extensions[i]));
  });
  int written = 0;
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    const std::string& extension = extensions[i];
    SCOPED_TRACE(extension);
    if (leftOut.count(extension) != 0) {
      EXPECT_TRUE(MuxerForName("x." + extension).empty());
      EXPECT_FALSE(staged[i].written);
      continue;
    }
    EXPECT_EQ(staged[i].written, expected[i].written)
        << "by name: " << expected[i].said << "; staged: " << staged[i].said;
    if (expected[i].written && staged[i].written) {
      ++written;
      EXPECT_TRUE(staged[i].bytes == expected[i].bytes) << "the same file, byte for byte";
    }
    // Where the muxer is known, both fail for the same reason; an extension without one is
    // one no muxer can write this sound into.
    if (!expected[i].written && !MuxerForName("x." + extension).empty()) {
      EXPECT_EQ(staged[i].said.substr(staged[i].said.find(']') + 1),
                expected[i].said.substr(expected[i].said.find(']') + 1));
    }
  }
  EXPECT_GT(written, 70) << "most formats took the tone";
  // The name's case does not matter, and the extension is the last one.
  EXPECT_EQ(MuxerForName("/music/SONG.M4A"), "ipod");
  EXPECT_EQ(MuxerForName("/music/a.flac.wav"), "wav");
  EXPECT_EQ(MuxerForName("/music.wav/song"), "");
}

}  // namespace
}  // namespace veq
