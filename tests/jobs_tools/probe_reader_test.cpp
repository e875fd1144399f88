#include "jobs/probe_reader.h"

#include <gtest/gtest.h>

#include "jobs/tool_lines.h"
#include "support/audio_tools.h"
#include "support/temp_dir.h"

namespace veq {

void PrintTo(const AudioStreamFacts& s, std::ostream* out) {
  *out << s.codec << ", " << s.sampleRate << " Hz, " << s.channelLayout << ", " << s.sampleFormat
       << ", " << (s.bitRateKbps ? std::to_string(*s.bitRateKbps) + " kb/s" : "no bit rate")
       << (s.bitsPerRawSample ? ", " + std::to_string(*s.bitsPerRawSample) + " bit" : "");
}

namespace {

const std::string kHead =
    "Input #0, wav, from 'a.wav':\n  Duration: 00:00:02.00, bitrate: 1536 kb/s\n";

AudioStreamFacts Stream(const char* codec, int rate, const char* layout, const char* format,
                        std::optional<int> kbps = std::nullopt,
                        std::optional<int> rawBits = std::nullopt) {
  return {codec, rate, layout, format, kbps, rawBits};
}

TEST(AudioStreamLineTest, ReadsCodecRateLayoutFormatAndBitRate) {
  struct Case {
    const char* line;
    std::optional<AudioStreamFacts> stream;
  };
  const Case cases[] = {
      {"  Stream #0:0: Audio: pcm_s16le ([1][0][0][0] / 0x0001), 44100 Hz, stereo, s16, 1411 kb/s",
       Stream("pcm_s16le", 44100, "stereo", "s16", 1411)},
      {"  Stream #0:0: Audio: pcm_s24le ([1][0][0][0] / 0x0001), 96000 Hz, 5.1(side), s32 (24 "
       "bit), 13824 kb/s",
       Stream("pcm_s24le", 96000, "5.1(side)", "s32", 13824, 24)},
      {"  Stream #0:0[0x1](und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, mono, fltp, 70 "
       "kb/s (default)",
       Stream("aac", 48000, "mono", "fltp", 70)},
      {"  Stream #0:0: Audio: flac, 22050 Hz, 2 channels, s16",
       Stream("flac", 22050, "2 channels", "s16")},
      {"  Stream #0:1(eng): Audio: vorbis, 44100 Hz, mono, fltp",
       Stream("vorbis", 44100, "mono", "fltp")},
      {"Stream #0:0: Audio: none", Stream("none", 0, "", "")},
      {"  Stream #0:0: Video: mjpeg (Baseline), yuvj444p(pc, bt470bg/unknown/unknown), 64x64",
       std::nullopt},
      {"    title           : Stream #0:0: Audio: mp3, 44100 Hz", std::nullopt},  // a tag
      {"Audio: pcm_s16le, 44100 Hz", std::nullopt},
      {"  Stream #0 :0: Audio: mp3, 44100 Hz", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAudioStreamLine(c.line), c.stream) << c.line;
}

TEST(ProbeReaderTest, ListsEveryAudioStreamAndSkipsPictures) {
  const ProbeFacts facts =
      ReadProbe(kHead +
                "  Stream #0:0: Video: mjpeg, 600x600 [SAR 1:1 DAR 1:1], 90k tbr\n"
                "  Stream #0:1: Audio: mp3, 22050 Hz, mono, fltp, 64 kb/s\n"
                "    Metadata:\n      title           : x\n"
                "  Stream #0:2: Audio: flac, 96000 Hz, stereo, s32 (24 bit)");
  EXPECT_TRUE(facts.ended);
  EXPECT_EQ(facts.duration, "2");
  ASSERT_EQ(facts.audioStreams.size(), 2u);
  EXPECT_EQ(facts.audioStreams[0], Stream("mp3", 22050, "mono", "fltp", 64));
  EXPECT_EQ(facts.audioStreams[1], Stream("flac", 96000, "stereo", "s32", std::nullopt, 24));
  EXPECT_EQ(facts.bitRateKbps, 1536) << "the duration's line gives the whole file's bit rate";
}

TEST(ProbeReaderTest, ListsAttachedPicturesButNoOtherVideo) {
  const ProbeFacts facts = ReadProbe(
      kHead +
      "  Stream #0:0: Audio: mp3, 44100 Hz, mono, fltp, 64 kb/s\n"
      "  Stream #0:1: Video: mjpeg (Baseline), yuvj444p(pc, bt470bg/unknown/unknown), 300x300 "
      "[SAR 1:1 DAR 1:1], 90k tbr, 90k tbn (attached pic)\n"
      "  Stream #0:2[0x3](eng): Video: png, rgb24(pc), 96x96, 90k tbr, 90k tbn (default) "
      "(attached pic)\n"
      "  Stream #0:3: Video: h264 (High), yuv420p(progressive), 64x64, 25 fps, 25 tbr (default)\n");
  EXPECT_EQ(facts.pictures, (std::vector<PictureStreamFacts>{{"0:1", "mjpeg"}, {"0:2", "png"}}));
  EXPECT_EQ(facts.audioStreams.size(), 1u);
  EXPECT_FALSE(ReadPictureStreamLine("  Stream #0:0: Audio: mp3, 44100 Hz (attached pic)"));
  EXPECT_FALSE(
      ReadPictureStreamLine("    comment         : Stream #0:1: Video: png (attached pic)"));
}

// The duration to the hundredth, and whether the file announced it or the probe only estimated
// it from the bit rate.
TEST(ProbeReaderTest, ReadsTheExactDurationAndWhetherItWasOnlyEstimated) {
  struct Case {
    const char* output;
    std::optional<double> seconds;
    bool estimated;
  } const cases[] = {
      {"  Duration: 00:00:03.03, start: 0.025057, bitrate: 75 kb/s\n", 3.03, false},
      {"  Duration: 01:02:03.40, bitrate: 1411 kb/s\n", 3723.4, false},
      {"  Duration: 30:00:00.00, bitrate: 64 kb/s\n", 108000, false},
      {"[mp3 @ 0x55d] Estimating duration from bitrate, this may be inaccurate\n"
       "  Duration: 00:00:02.51, start: 0.000000, bitrate: 128 kb/s\n",
       2.51, true},
      {"  Duration: N/A, bitrate: 1411 kb/s\n", std::nullopt, false},
      {"  Duration: 00:61:00.00\n", std::nullopt, false},
  };
  for (const Case& c : cases) {
    const ProbeFacts facts = ReadProbe(c.output);
    ASSERT_EQ(facts.durationSeconds.has_value(), c.seconds.has_value()) << c.output;
    if (c.seconds) {
      EXPECT_NEAR(*facts.durationSeconds, *c.seconds, 1e-9) << c.output;
    }
    EXPECT_EQ(facts.durationEstimated, c.estimated) << c.output;
  }
}

TEST(ProbeReaderTest, NoStreamLineMeansNoAudio) {
  const ProbeFacts text = ReadProbe("a.txt: Invalid data found when processing input\n");
  EXPECT_TRUE(text.ended);
  EXPECT_FALSE(text.duration);
  EXPECT_TRUE(text.audioStreams.empty());
  const ProbeFacts picture = ReadProbe(
      "Input #0, png_pipe, from 'a.png':\n  Duration: N/A, bitrate: N/A\n"
      "  Stream #0:0: Video: png, rgb24(pc), 64x64, 25 tbr, 25 tbn\n");
  EXPECT_EQ(picture.duration, "");
  EXPECT_FALSE(picture.bitRateKbps);
  EXPECT_TRUE(picture.audioStreams.empty());
}

TEST(ProbeReaderTest, ReadsALineOnlyOnceItIsWhole) {
  const std::string output =
      kHead +
      "  Stream #0:0: Audio: pcm_s16le ([1][0][0][0] / 0x0001), 44100 Hz, stereo, s16, "
      "1411 kb/s\r\n";
  // Every split of the output into two chunks reads the same facts, and nothing of a line is
  // read before its end has arrived. (Only the last chunk of a run is empty.)
  for (std::size_t cut = 1; cut < output.size(); ++cut) {
    ProbeReader reader;
    reader.Receive(output.substr(0, cut));
    const std::size_t streamEnd = output.find("s\r\n");
    EXPECT_EQ(reader.Facts().audioStreams.size(), cut > streamEnd + 1 ? 1u : 0u) << cut;
    EXPECT_EQ(reader.Facts().duration.has_value(), cut > output.find(" kb/s\n") + 5) << cut;
    EXPECT_FALSE(reader.Facts().ended);
    reader.Receive(output.substr(cut));
    reader.Receive("");
    const ProbeFacts& facts = reader.Facts();
    EXPECT_TRUE(facts.ended);
    EXPECT_EQ(facts.duration, "2") << cut;
    ASSERT_EQ(facts.audioStreams.size(), 1u) << cut;
    EXPECT_EQ(facts.audioStreams[0], Stream("pcm_s16le", 44100, "stereo", "s16", 1411)) << cut;
  }
}

TEST(ProbeReaderTest, TheEndCompletesTheLastLineAndNothingCountsAfterIt) {
  ProbeReader reader;
  reader.Receive(kHead + "  Stream #0:0: Audio: pcm_s16le, 8000 Hz, mono, s16");
  EXPECT_TRUE(reader.Facts().audioStreams.empty());
  reader.Receive("");
  ASSERT_EQ(reader.Facts().audioStreams.size(), 1u);
  EXPECT_EQ(reader.Facts().audioStreams[0].sampleRate, 8000);
  reader.Receive("\n  Stream #0:1: Audio: flac, 96000 Hz, stereo, s16\n");
  EXPECT_EQ(reader.Facts().audioStreams.size(), 1u);
}

TEST(ProbeReaderTest, TheFirstDurationLineCounts) {
  EXPECT_EQ(
      ReadProbe("  Duration: 00:03:45.23, start: 0.000000\n  Duration: 00:00:09.00\n").duration,
      "225");
  EXPECT_EQ(ReadProbe("  Duration: N/A, bitrate: N/A\n").duration, "");
  EXPECT_FALSE(ReadProbe("      DURATION        : 00:00:01.003000000\n").duration);
}

// The real ffprobe on files ffmpeg makes: the reader sees what the tool reports.
TEST(ProbeReaderTest, ReadsTheRealProbe) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::vector<std::string> encode;  // ffmpeg's items after the lavfi input
    std::vector<AudioStreamFacts> streams;
  };
  const Case cases[] = {
      {"a.wav", {}, {Stream("pcm_s16le", 44100, "1 channels", "s16", 705)}},
      {"b.wav",
       {"-ar", "96000", "-ac", "6", "-c:a", "pcm_s24le"},
       {Stream("pcm_s24le", 96000, "5.1", "s32", 13824, 24)}},
      {"c.flac", {"-ar", "8000", "-ac", "2"}, {Stream("flac", 8000, "stereo", "s16")}},
      {"d.mp3", {"-b:a", "64k"}, {Stream("mp3", 44100, "mono", "fltp", 64)}},
      {"e.png", {"-frames:v", "1"}, {}},
  };
  // And a cover picture in an MP3: its stream number, as -map takes it.
  const std::string cover = (dir / "cover.jpg").string();
  const std::string tagged = (dir / "tagged.mp3").string();
  ASSERT_EQ(test::RunTool({"ffmpeg", "-hide_banner", "-y", "-f", "lavfi", "-i", "testsrc=s=32x32",
                           "-frames:v", "1", cover})
                .exit_code,
            0);
  ASSERT_EQ(test::RunTool({"ffmpeg", "-hide_banner", "-y", "-f", "lavfi", "-i", "sine=d=1", "-i",
                           cover, "-map", "0", "-map", "1", "-c:v", "copy", "-disposition:v",
                           "attached_pic", tagged})
                .exit_code,
            0);
  const ProbeFacts withCover =
      ReadProbe(test::RunTool(ProbeLine("/nonexistent", tagged).items).output);
  EXPECT_EQ(withCover.pictures, (std::vector<PictureStreamFacts>{{"0:1", "mjpeg"}}));
  ASSERT_TRUE(withCover.durationSeconds);
  EXPECT_NEAR(*withCover.durationSeconds, 1.0, 0.06);
  for (const Case& c : cases) {
    const std::string file = (dir / c.name).string();
    const bool picture = c.streams.empty();
    std::vector<std::string> argv = {"ffmpeg",
                                     "-hide_banner",
                                     "-y",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     picture ? "testsrc=s=32x32" : "sine=d=1"};
    argv.insert(argv.end(), c.encode.begin(), c.encode.end());
    argv.push_back(file);
    ASSERT_EQ(test::RunTool(argv).exit_code, 0) << c.name;
    const ToolLine probe = ProbeLine("/nonexistent", file);
    const ProbeFacts facts = ReadProbe(test::RunTool(probe.items).output);
    EXPECT_EQ(facts.audioStreams, c.streams) << c.name;
    EXPECT_EQ(facts.duration, picture ? "" : "1") << c.name;
  }
}

}  // namespace
}  // namespace veq

namespace veq {
namespace {

// What a render's own ffmpeg says it reads: the input's audio codecs, not the output's.
TEST(InputAudioCodecsTest, ReadsTheInputsStreamsFromARealRender) {
  test::TempDir dir;
  const std::string source = (dir / "two.mka").string();
  ASSERT_EQ(
      test::RunTool({"ffmpeg",    "-hide_banner", "-y",    "-f",     "lavfi",          "-i",
                     "sine=d=1",  "-f",           "lavfi", "-i",     "sine=f=500:d=1", "-map",
                     "0",         "-map",         "1",     "-c:a:0", "flac",           "-c:a:1",
                     "libvorbis", source})
          .exit_code,
      0);
  const test::ToolResult render = test::RunTool({"ffmpeg", "-y", "-i", source, "-af", "volume=0.8",
                                                 "-map", "0:a:0", (dir / "out.wav").string()});
  ASSERT_EQ(render.exit_code, 0) << render.output;
  EXPECT_EQ(ReadInputAudioCodecs(render.output), (std::vector<std::string>{"flac", "vorbis"}));

  const test::ToolResult missing =
      test::RunTool({"ffmpeg", "-y", "-i", (dir / "missing.wav").string(), "-af", "volume=0.8",
                     (dir / "none.wav").string()});
  EXPECT_NE(missing.exit_code, 0);
  EXPECT_FALSE(ReadInputAudioCodecs(missing.output));
}

TEST(InputAudioCodecsTest, TheInputsLinesEndAtTheFirstLineNotIndented) {
  const std::string output =
      "ffmpeg version 5.1\n"
      "Input #0, wav, from '/proc/self/fd/7':\r\n"
      "  Duration: 00:00:00.69, bitrate: 1411 kb/s\n"
      "  Stream #0:0: Audio: mp3 ([1][0][0][0] / 0x0001), 44100 Hz, stereo, fltp, 1411 kb/s\n"
      "    Metadata:\n"
      "      title           : Stream #0:1: Audio: aac, 44100 Hz, mono\n"
      "  Stream #0:1: Video: png, rgb24(pc), 64x64, 90k tbn (attached pic)\n"
      "Stream mapping:\n"
      "  Stream #0:0 -> #0:0 (mp3 (mp3float) -> pcm_s16le (native))\n"
      "Output #0, wav, to '/proc/self/fd/9':\n"
      "  Stream #0:0: Audio: pcm_s16le ([1][0][0][0] / 0x0001), 44100 Hz, stereo, s16\n";
  EXPECT_EQ(ReadInputAudioCodecs(output), (std::vector<std::string>{"mp3"}));
  EXPECT_EQ(ReadInputAudioCodecs("Input #0, wav, from 'x':\n  Duration: N/A\nStream mapping:\n"),
            std::vector<std::string>{});
  EXPECT_FALSE(ReadInputAudioCodecs("x: No such file or directory\n"));
}

}  // namespace
}  // namespace veq
