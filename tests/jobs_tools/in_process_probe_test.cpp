#include "jobs/in_process_probe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <thread>

#include "jobs/tool_lines.h"
#include "support/audio_tools.h"
#include "support/odd_sources.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

// A source the tests make: ffmpeg's items after "-y" (the output's name follows them), or a
// file written otherwise.
using Maker = std::function<void(const fs::path&)>;

Maker Encode(std::vector<std::string> items) {
  return [items](const fs::path& file) {
    std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-nostdin", "-y"};
    argv.insert(argv.end(), items.begin(), items.end());
    argv.push_back(file.string());
    const test::ToolResult made = test::RunTool(argv);
    ASSERT_EQ(made.exit_code, 0) << file << ": " << made.output;
  };
}

// One second of a 440 Hz tone, encoded with the items given.
Maker Tone(std::vector<std::string> encode) {
  std::vector<std::string> items = {"-f", "lavfi", "-i", "sine=frequency=440:duration=1"};
  items.insert(items.end(), encode.begin(), encode.end());
  return Encode(items);
}

Maker Bytes(std::string bytes) {
  return [bytes](const fs::path& file) { test::WriteFileBytes(file, bytes); };
}

// The first bytes of a two-second 16-bit WAV, whose header still promises all of it.
Maker CutWav(std::size_t bytes) {
  return [bytes](const fs::path& file) {
    const fs::path whole = file.string() + ".whole.wav";
    Encode({"-f", "lavfi", "-i", "sine=duration=2", "-ac", "2"})(whole);
    test::WriteFileBytes(file, test::ReadFileBytes(whole).substr(0, bytes));
  };
}

struct Source {
  const char* name;
  Maker make;  // nothing for a file that is not there
  std::size_t audioStreams;
  const char* firstLayout;  // the first audio stream's layout, as ffprobe names it
  std::size_t pictures = 0;
  bool durationEstimated = false;
};

std::vector<Source> Sources() {
  return {
      {"no-mask.wav", Tone({"-ac", "2"}), 1, "2 channels"},
      {"mask.wav", Tone({"-ac", "2", "-ar", "96000"}), 1, "stereo"},
      {"mono.wav", Tone({}), 1, "1 channels"},
      {"six.wav", Tone({"-ac", "6", "-c:a", "pcm_s24le"}), 1, "5.1"},
      {"24-bit.wav", Tone({"-ac", "2", "-c:a", "pcm_s24le"}), 1, "stereo"},
      {"float.wav", Tone({"-ac", "2", "-c:a", "pcm_f32le"}), 1, "stereo"},
      {"hi-res.flac", Tone({"-ac", "2", "-ar", "96000", "-sample_fmt", "s32"}), 1, "stereo"},
      {"tone.mp3", Tone({"-b:a", "192k"}), 1, "mono"},
      {"tone.ogg", Tone({"-ac", "2", "-c:a", "libvorbis"}), 1, "stereo"},
      {"tone.opus", Tone({"-ac", "2", "-c:a", "libopus"}), 1, "stereo"},
      {"tone.m4a", Tone({"-ac", "2", "-c:a", "aac", "-b:a", "96k"}), 1, "stereo"},
      {"cover.mp3",
       Encode({"-f", "lavfi", "-i", "sine=duration=1", "-f", "lavfi", "-i",
               "color=c=red:s=64x64:d=1", "-map", "0", "-map", "1", "-frames:v", "1", "-c:v", "png",
               "-disposition:v", "attached_pic"}),
       1, "mono", 1},
      {"cover.flac",
       Encode({"-f", "lavfi", "-i", "sine=duration=1", "-f", "lavfi", "-i",
               "color=c=blue:s=64x64:d=1", "-map", "0", "-map", "1", "-frames:v", "1", "-c:v",
               "mjpeg", "-disposition:v", "attached_pic"}),
       1, "mono", 1},
      {"two.mka",
       Encode({"-f",
               "lavfi",
               "-i",
               "sine=duration=1",
               "-f",
               "lavfi",
               "-i",
               "sine=frequency=500:duration=2",
               "-map",
               "0",
               "-map",
               "1",
               "-ac:a:1",
               "2",
               "-c:a:0",
               "flac",
               "-c:a:1",
               "libvorbis",
               "-metadata:s:a:0",
               "language=eng"}),
       2, "mono"},
      {"two.ts",
       Encode({"-f", "lavfi", "-i", "sine=duration=1", "-f", "lavfi", "-i",
               "sine=frequency=300:duration=1", "-map", "0", "-map", "1", "-c:a", "mp2"}),
       2, "mono"},
      {"video.mkv", Encode({"-f", "lavfi", "-i", "testsrc=s=64x64:d=1", "-c:v", "mpeg4"}), 0, ""},
      {"text.txt", Bytes("Not a sound at all.\n"), 0, ""},
      {"empty.wav", Bytes(""), 0, ""},
      {"cut.wav", CutWav(100000), 1, "2 channels", 0, true},
      {"disguised.wav", test::MakeMp3DisguisedAsPcmWav, 1, "stereo"},
      {"cut-in-header.wav", CutWav(30), 0, ""},
      {"missing.wav", nullptr, 0, ""},
  };
}

// The facts ProbeReader reads from the real ffprobe, run as the render runs it.
ProbeFacts RealProbe(const fs::path& file) {
  return ReadProbe(test::RunTool(ProbeLine("/nonexistent", file.string()).items).output);
}

void ExpectSameFacts(const ProbeFacts& inProcess, const ProbeFacts& probed,
                     const std::string& name) {
  SCOPED_TRACE(name);
  EXPECT_EQ(inProcess.ended, probed.ended);
  EXPECT_EQ(inProcess.duration, probed.duration);
  EXPECT_EQ(inProcess.durationSeconds, probed.durationSeconds);
  EXPECT_EQ(inProcess.durationEstimated, probed.durationEstimated);
  EXPECT_EQ(inProcess.bitRateKbps, probed.bitRateKbps);
  EXPECT_EQ(inProcess.pictures, probed.pictures);
  ASSERT_EQ(inProcess.audioStreams.size(), probed.audioStreams.size());
  for (std::size_t i = 0; i < probed.audioStreams.size(); ++i) {
    SCOPED_TRACE("audio stream " + std::to_string(i));
    const AudioStreamFacts& mine = inProcess.audioStreams[i];
    const AudioStreamFacts& theirs = probed.audioStreams[i];
    EXPECT_EQ(mine.codec, theirs.codec);
    EXPECT_EQ(mine.sampleRate, theirs.sampleRate);
    EXPECT_EQ(mine.channelLayout, theirs.channelLayout);
    EXPECT_EQ(mine.sampleFormat, theirs.sampleFormat);
    EXPECT_EQ(mine.bitRateKbps, theirs.bitRateKbps);
    EXPECT_EQ(mine.bitsPerRawSample, theirs.bitsPerRawSample);
  }
}

class InProcessProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const Source& source : Sources()) {
      if (source.make) source.make(dir_ / source.name);
    }
  }
  fs::path Path(const Source& source) const { return dir_ / source.name; }

  test::TempDir dir_;
};

TEST_F(InProcessProbeTest, FindsWhatFfprobeSaysFieldByField) {
  for (const Source& source : Sources()) {
    const ProbeFacts probed = RealProbe(Path(source));
    // The source is what it is meant to be, as ffprobe sees it.
    ASSERT_EQ(probed.audioStreams.size(), source.audioStreams) << source.name;
    if (source.audioStreams > 0) {
      EXPECT_EQ(probed.audioStreams.front().channelLayout, source.firstLayout) << source.name;
    }
    EXPECT_EQ(probed.pictures.size(), source.pictures) << source.name;
    EXPECT_EQ(probed.durationEstimated, source.durationEstimated) << source.name;
    const std::optional<ProbeFacts> inProcess = ProbeInProcess(Path(source));
    ASSERT_TRUE(inProcess.has_value()) << "FFmpeg's libraries could not be loaded";
    ExpectSameFacts(*inProcess, probed, source.name);
  }
}

// A batch probes the header alone where it tells all but the codecs, which the render then
// confirms: the facts of the header are those of the whole but for the disguised stream.
TEST_F(InProcessProbeTest, TheHeaderAloneTellsWhatTheWholeTellsOfPcmWavFilesOnly) {
  const std::set<std::string> pcmWav = {"no-mask.wav", "mask.wav",  "mono.wav", "six.wav",
                                        "24-bit.wav",  "float.wav", "cut.wav",  "disguised.wav"};
  for (const Source& source : Sources()) {
    SCOPED_TRACE(source.name);
    const std::optional<ProbeFacts> whole = ProbeInProcess(Path(source));
    std::optional<ProbeFacts> header =
        ProbeInProcess(Path(source), {}, ProbeReach::kHeaderWhereItTells);
    ASSERT_TRUE(whole && header);
    EXPECT_FALSE(whole->codecsFromHeader);
    EXPECT_EQ(header->codecsFromHeader, pcmWav.count(source.name) == 1);
    header->codecsFromHeader = false;
    if (std::string(source.name) != "disguised.wav") {
      ExpectSameFacts(*header, *whole, source.name);
      EXPECT_EQ(*header, *whole);
    }
  }
  // The header says PCM; the whole, like ffmpeg, reads MP3 frames.
  const std::optional<ProbeFacts> header =
      ProbeInProcess((dir_ / "disguised.wav").string(), {}, ProbeReach::kHeaderWhereItTells);
  const std::optional<ProbeFacts> whole = ProbeInProcess((dir_ / "disguised.wav").string());
  ASSERT_EQ(header->audioStreams.size(), 1u);
  ASSERT_EQ(whole->audioStreams.size(), 1u);
  EXPECT_EQ(header->audioStreams.front().codec, "pcm_s16le");
  EXPECT_EQ(whole->audioStreams.front().codec, "mp3");
}

TEST_F(InProcessProbeTest, SourcesThatCannotBeReadEndWithNothingKnown) {
  for (const char* name : {"text.txt", "empty.wav", "cut-in-header.wav", "missing.wav"}) {
    const std::optional<ProbeFacts> facts = ProbeInProcess((dir_ / name).string());
    ASSERT_TRUE(facts.has_value());
    EXPECT_TRUE(facts->ended) << name;
    EXPECT_FALSE(facts->duration) << name;
    EXPECT_FALSE(facts->bitRateKbps) << name;
    EXPECT_TRUE(facts->audioStreams.empty()) << name;
  }
  const std::optional<ProbeFacts> video = ProbeInProcess((dir_ / "video.mkv").string());
  ASSERT_TRUE(video.has_value());
  EXPECT_EQ(video->duration, "1") << "a video is read, and has no audio stream";
  EXPECT_TRUE(video->audioStreams.empty());
}

// The batch's worker threads probe their sources at the same time.
TEST_F(InProcessProbeTest, ThreadsProbingAtOnceFindWhatOneFindsAlone) {
  const std::vector<Source> sources = Sources();
  std::vector<ProbeFacts> alone;
  for (const Source& source : sources) alone.push_back(*ProbeInProcess(Path(source)));
  constexpr int kThreads = 8;
  std::vector<std::vector<ProbeFacts>> found(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread starts at another source, so that different sources are read at once.
      for (std::size_t i = 0; i < sources.size(); ++i) {
        const Source& source = sources[(i + static_cast<std::size_t>(t)) % sources.size()];
        found[t].push_back(ProbeInProcess(Path(source)).value_or(ProbeFacts{}));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (std::size_t i = 0; i < sources.size(); ++i) {
      const std::size_t index = (i + static_cast<std::size_t>(t)) % sources.size();
      ExpectSameFacts(found[t][i], alone[index],
                      std::string(sources[index].name) + " on thread " + std::to_string(t));
    }
  }
}

// FFmpeg logs what it finds wrong in a source (ffprobe shows "Packet corrupt" for the cut WAV);
// inside the program that would land in the middle of the command line's own lines.
TEST_F(InProcessProbeTest, WritesNothingOnStandardError) {
  const fs::path log = dir_ / "stderr.log";
  const int saved = dup(STDERR_FILENO);
  const int file = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(saved, 0);
  ASSERT_GE(file, 0);
  dup2(file, STDERR_FILENO);
  close(file);
  std::size_t probed = 0;
  for (const char* name : {"cut.wav", "text.txt", "cover.mp3", "two.ts", "missing.wav"}) {
    probed += ProbeInProcess((dir_ / name).string()).has_value() ? 1 : 0;
  }
  dup2(saved, STDERR_FILENO);
  close(saved);
  EXPECT_EQ(probed, 5u);
  EXPECT_EQ(test::ReadFileBytes(log), "");
  EXPECT_NE(test::RunTool({"ffprobe", "-hide_banner", (dir_ / "cut.wav").string()})
                .output.find("Packet corrupt"),
            std::string::npos)
      << "the cut WAV no longer makes FFmpeg log, so this test shows nothing";
}

}  // namespace
}  // namespace veq
