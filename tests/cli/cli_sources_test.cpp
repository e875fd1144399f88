// Sources that hold less sound than they announce or more than sound, and an output format
// ffmpeg refuses: each result line says what the output holds, and nothing is called done that
// is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/cli_process.h"
#include "support/audio_tools.h"
#include "support/odd_sources.h"
#include "support/result_texts.h"
#include "support/temp_dir.h"
#include "support/tool_recorder.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

using test::Listing;

std::string Hundredths(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", seconds);
  return text;
}

class CliSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(out); }

  test::CliRun Run(const std::vector<std::string>& arguments) const {
    return test::RunCli(arguments, folders.program, folders.work);
  }

  const test::CliFolders folders;
  const fs::path out = folders.work / "out";
};

TEST_F(CliSourcesTest, SourcesWithoutSoundFailAndOneCutShortSaysHowMuchWasRendered) {
  const test::TempDir logs;
  const test::ToolRecorder recorder(folders.program, logs.path(), {"ffprobe", "ffmpeg"});
  test::WriteFileBytes(folders.work / "empty.mp3", "");
  test::MakeHeaderOnlyWav(folders.work / "header.wav");
  // 3 s of stereo MP3, of which 59 % of the bytes are left.
  test::MakeCutShortMp3(folders.work / "cut.mp3", 3, 0.59);
  test::GenerateAudio(folders.work / "song.wav", 1, "sine=frequency=440", 44100);
  fs::rename(folders.work / "song.wav", folders.work / "song");

  const test::CliRun run =
      Run({"--render", "1", "empty.mp3", "header.wav", "cut.mp3", "song", "--out", "out"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  const double announced = test::ProbeDurationSeconds(folders.work / "cut.mp3").value_or(0);
  const double decoded = test::DecodedSeconds(folders.work / "cut.mp3");
  EXPECT_NEAR(announced, 3.0, 0.1) << "the header's duration";
  EXPECT_NEAR(decoded, 1.78, 0.1) << "what is left of the sound";
  EXPECT_EQ(test::WithoutPeaks(run.out),
            "failed: empty.mp3: no audio\n"
            "failed: header.wav: no audio\n"
            "done: out/cut.mp3 (" +
                Hundredths(decoded) + " s of " + Hundredths(announced) +
                " s rendered: the source is cut short)\n"
                "failed: song: no extension to choose the output's format by (use --ext)\n")
      << run.out;
  EXPECT_NEAR(test::DecodedSeconds(out / "cut.mp3"), decoded, 0.03)
      << "all that is left is rendered";
  // Nothing was written for the files without sound, nothing at all was run for the empty file
  // and for the one without an extension.
  EXPECT_EQ(Listing(out), std::vector<std::string>{"cut.mp3"});
  for (const char* tool : {"ffprobe", "ffmpeg"}) {
    for (const std::vector<std::string>& call : recorder.Calls(tool)) {
      for (const std::string& item : call) {
        EXPECT_EQ(item.find("empty.mp3"), std::string::npos) << tool;
        EXPECT_NE(item, (folders.work / "song").string()) << tool;
      }
    }
  }

  // With an extension for its output the file without one renders.
  const test::CliRun named = Run({"--render", "1", "song", "--out", "out", "--ext", "flac"});
  EXPECT_EQ(named.status, 0) << named.out;
  EXPECT_EQ(test::WithoutPeaks(named.out), "done: out/song.flac\n");
  EXPECT_NEAR(test::DecodedSeconds(out / "song.flac"), 1.0, 0.01);
  // A source that is whole says nothing of its length.
  const test::CliRun whole = Run({"--render", "1", "song", "--out", "out", "--ext", "mp3"});
  EXPECT_EQ(test::WithoutPeaks(whole.out), "done: out/song.mp3\n");
}

// Headerless sources, whose format only their names tell, render as ffmpeg reads them by those
// names; a WAV file under such a name is read as the WAV it is, as ffmpeg reads it by name.
// One at a time, so the later ones are also probed ahead of their turns.
TEST_F(CliSourcesTest, HeaderlessSourcesRenderAsTheirNamesTell) {
  struct Case {
    const char* name;
    std::vector<std::string> format;
    const char* stream;  // the output's rate and channels
  };
  const Case cases[] = {{"a.sw", {"-f", "s16le"}, "44100,1"},
                        {"b.ul", {"-f", "mulaw"}, "44100,1"},
                        {"c.gsm", {"-f", "gsm", "-ar", "8000"}, "8000,1"},
                        {"d.sw", {"-f", "wav", "-ac", "2"}, "44100,2"}};
  std::vector<std::string> arguments = {"--render", "3"};
  for (const Case& c : cases) {
    std::vector<std::string> items = {
        "ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=2"};
    items.insert(items.end(), c.format.begin(), c.format.end());
    items.push_back((folders.work / c.name).string());
    ASSERT_EQ(test::RunTool(items).exit_code, 0) << c.name;
    arguments.push_back(c.name);
  }
  arguments.insert(arguments.end(), {"--out", "out", "--ext", "wav", "--jobs", "1"});
  const test::CliRun run = Run(arguments);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(test::WithoutPeaks(run.out),
            "done: out/a.wav\ndone: out/b.wav\ndone: out/c.wav\ndone: out/d.wav\n");
  for (const Case& c : cases) {
    const fs::path output = out / (fs::path(c.name).stem().string() + ".wav");
    SCOPED_TRACE(output.string());
    EXPECT_NEAR(test::ProbeDurationSeconds(output).value_or(0), 2.0, 0.05);
    EXPECT_EQ(test::RunTool({"ffprobe", "-v", "error", "-show_entries",
                             "stream=sample_rate,channels", "-of", "csv=p=0", output.string()})
                  .output,
              std::string(c.stream) + "\n");
  }
}

// ffmpeg's own reason, not only its catch-all last line ("out/tone.xyz: Invalid argument").
TEST_F(CliSourcesTest, AFormatFfmpegRefusesIsNamedInFfmpegsWords) {
  test::GenerateAudio(folders.work / "tone.wav", 1, "sine=frequency=440", 44100);
  const test::CliRun refused = Run({"--render", "1", "tone.wav", "--out", "out", "--ext", "xyz"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out,
            "failed: tone.wav: Unable to find a suitable output format for 'out/tone.xyz'\n");
  EXPECT_TRUE(Listing(out).empty());
}

// A cover picture is never encoded as video: it is copied where the output's format holds one
// and left out, with a note, where it holds none.
TEST_F(CliSourcesTest, OnlySoundIsEncodedAndACoverPictureIsCopiedWhereTheFormatHoldsOne) {
  test::MakePicture(folders.work / "cover.jpg");
  test::MakePicture(folders.work / "cover.png");
  test::MakeSourceWithPicture(folders.work / "jpeg.mp3", folders.work / "cover.jpg");
  test::MakeSourceWithPicture(folders.work / "png.flac", folders.work / "cover.png");
  struct Source {
    const char* name;
    const char* stem;
    const char* picture;
    const char* pictureCodec;
  } const sources[] = {{"jpeg.mp3", "jpeg", "cover.jpg", "mjpeg"},
                       {"png.flac", "png", "cover.png", "png"}};
  struct Output {
    const char* extension;
    const char* codec;
    bool holdsPicture;
  } const outputs[] = {
      {"m4a", "aac", true}, {"ogg", "vorbis", false}, {"mp3", "mp3", true}, {"flac", "flac", true}};
  for (const Output& output : outputs) {
    SCOPED_TRACE(output.extension);
    const test::CliRun run =
        Run({"--render", "1", "jpeg.mp3", "png.flac", "--out", "out", "--ext", output.extension});
    EXPECT_EQ(run.status, 0) << run.out;
    const std::string note = output.holdsPicture ? "" : " (cover picture left out)";
    EXPECT_EQ(test::WithoutPeaks(run.out), "done: out/jpeg." + std::string(output.extension) +
                                               note + "\ndone: out/png." + output.extension + note +
                                               "\n");
    for (const Source& source : sources) {
      SCOPED_TRACE(source.name);
      const fs::path file = out / (std::string(source.stem) + "." + output.extension);
      std::vector<test::StreamInfo> expected = {{"audio", output.codec, false}};
      if (output.holdsPicture) expected.push_back({"video", source.pictureCodec, true});
      EXPECT_EQ(test::ProbeStreams(file), expected) << "no video stream but the picture";
      if (output.holdsPicture) {
        EXPECT_EQ(test::PictureBytes(file), test::ReadFileBytes(folders.work / source.picture))
            << "the picture as it was";
      }
      EXPECT_NEAR(test::DecodedSeconds(file), 2.0, 0.05);
    }
  }
}

TEST_F(CliSourcesTest, OfTwoAudioStreamsTheFirstIsRenderedAndTheLineSaysSo) {
  test::MakeTwoAudioStreams(folders.work / "two.mka");
  // Matroska and Ogg could hold both streams, WAV only one: every output gets the first.
  const test::CliRun run = Run({"--render", "1", "two.mka", "--out", "out"});
  const test::CliRun ogg = Run({"--render", "1", "two.mka", "--out", "out", "--ext", "ogg"});
  const test::CliRun wav = Run({"--render", "1", "two.mka", "--out", "out", "--ext", "wav"});
  for (const auto& [result, name] :
       {std::pair{run, "two.mka"}, std::pair{ogg, "two.ogg"}, std::pair{wav, "two.wav"}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(test::WithoutPeaks(result.out),
              "done: out/" + std::string(name) + " (1 of 2 audio streams rendered)\n");
    const std::vector<test::StreamInfo> streams = test::ProbeStreams(out / name);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams.front().type, "audio");
    // The first stream's tone and rate.
    const test::ToolResult rate =
        test::RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=sample_rate", "-of",
                       "csv=p=0", (out / name).string()});
    EXPECT_EQ(rate.output, "44100\n");
    const auto tone = test::RmsLevelDb(out / name, "bandpass=f=440:width_type=q:width=20");
    const auto other = test::RmsLevelDb(out / name, "bandpass=f=880:width_type=q:width=20");
    ASSERT_TRUE(tone && other);
    EXPECT_GT(*tone - *other, 20);
  }
}

}  // namespace
}  // namespace veq
