// What a render writes: the source's codec, sample format, rate, channel layout, bit rate and
// tags, as far as the output's format holds them, with the EQ string passed on unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/cli_process.h"
#include "jobs/output_peak.h"
#include "support/audio_tools.h"
#include "support/staged_files.h"
#include "support/temp_dir.h"
#include "support/tool_recorder.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

// The facts of a file's first audio stream as ffprobe reports them, and its title tag.
struct StreamReport {
  std::string codec;
  std::string sampleFormat;
  int rawBits = 0;  // 0 when ffprobe gives none
  int sampleRate = 0;
  int channels = 0;
  std::string layout;
  long bitRate = 0;  // the stream's in bit/s, else the whole file's
  std::string title;
};

StreamReport Report(const fs::path& file) {
  const test::ToolResult r = test::RunTool(
      {"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
       "stream=codec_name,sample_fmt,bits_per_raw_sample,sample_rate,channels,channel_layout,"
       "bit_rate:stream_tags=title:format=bit_rate:format_tags=title",
       "-of", "default=noprint_wrappers=1", file.string()});
  StreamReport report;
  bool streamRate = false;
  std::size_t start = 0;
  for (std::size_t end; (end = r.output.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = r.output.substr(start, end - start);
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    const bool number = !value.empty() && value != "N/A";
    if (key == "codec_name") report.codec = value;
    if (key == "sample_fmt") report.sampleFormat = value;
    if (key == "bits_per_raw_sample" && number) report.rawBits = std::stoi(value);
    if (key == "sample_rate" && number) report.sampleRate = std::stoi(value);
    if (key == "channels" && number) report.channels = std::stoi(value);
    if (key == "channel_layout") report.layout = value;
    if (key == "TAG:title") report.title = value;
    // The stream's bit rate comes first, the file's after it.
    if (key == "bit_rate" && number && !streamRate) {
      report.bitRate = std::stol(value);
      streamRate = true;
    }
    if (key == "bit_rate" && !number) streamRate = false;
  }
  return report;
}

// A source made by ffmpeg: pink noise with a title tag, encoded with these output items.
struct Source {
  const char* name;
  std::vector<std::string> encoding;
};

const Source kSources[] = {
    {"float.wav", {"-ac", "2", "-c:a", "pcm_f32le"}},
    {"s24.wav", {"-ac", "2", "-c:a", "pcm_s24le"}},
    {"s16.wav", {"-ac", "2", "-c:a", "pcm_s16le"}},
    {"mono.wav", {"-ac", "1", "-ar", "22050", "-c:a", "pcm_s16le"}},
    {"surround.wav",
     {"-af", "pan=5.1(side)|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0", "-c:a", "pcm_s24le"}},
    {"song.mp3", {"-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-b:a", "192k"}},
    {"voice.opus", {"-ac", "2", "-c:a", "libopus", "-b:a", "96k"}},
    {"theme.oga", {"-ac", "2", "-c:a", "libvorbis", "-b:a", "160k"}},
    {"song.m4a", {"-ac", "2", "-c:a", "aac", "-b:a", "192k"}},
    {"surround.opus",
     {"-af", "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0", "-c:a", "libopus", "-b:a", "256k"}},
};

// One render: the source, the folder it went to, and what the output must be.
struct Expected {
  const char* source;
  const char* output;  // in its --out folder
  const char* codec;
  const char* sampleFormat;
  int rawBits;              // 0: none to check
  bool layoutLabel = true;  // false: the format keeps the channel count only
  double leastBitRate = 0;  // share of the source's bit rate the output has at least
};

const Expected kExpected[] = {
    // Same extension: the codec, and with it the sample format.
    {"float.wav", "same/float.wav", "pcm_f32le", "flt", 0},
    {"s24.wav", "same/s24.wav", "pcm_s24le", "s32", 24},
    {"s16.wav", "same/s16.wav", "pcm_s16le", "s16", 0},
    {"mono.wav", "same/mono.wav", "pcm_s16le", "s16", 0},
    {"surround.wav", "same/surround.wav", "pcm_s24le", "s32", 24},
    {"song.mp3", "same/song.mp3", "mp3", "fltp", 0, true, 1.0},
    {"voice.opus", "same/voice.opus", "opus", "fltp", 0, true, 1.0},
    {"theme.oga", "same/theme.oga", "vorbis", "fltp", 0, true, 1.0},
    {"surround.opus", "same/surround.opus", "opus", "fltp", 0, true, 1.0},
    // The AAC encoder's rate control lands within a percent of the rate it is given.
    {"song.m4a", "same/song.m4a", "aac", "fltp", 0, true, 0.99},
    // FLAC holds up to 24 bits here, and no float.
    {"float.wav", "flac/float.flac", "flac", "s32", 24},
    {"s24.wav", "flac/s24.flac", "flac", "s32", 24},
    {"s16.wav", "flac/s16.flac", "flac", "s16", 0},
    {"mono.wav", "flac/mono.flac", "flac", "s16", 0},
    {"surround.wav", "flac/surround.flac", "flac", "s32", 24},
    // AIFF holds float and 24 bits, but no channel layout beyond the count.
    {"float.wav", "aiff/float.aiff", "pcm_f32be", "flt", 0, false},
    {"s24.wav", "aiff/s24.aiff", "pcm_s24be", "s32", 24, false},
};

TEST(CliFormatTest, TheOutputKeepsWhatItsFormatCanHoldOfTheSource) {
  const test::CliFolders folders;
  const test::TempDir logs;
  const test::ToolRecorder recorder(folders.program, logs.path(), {"ffmpeg"});
  std::vector<std::string> all;
  for (const Source& source : kSources) {
    std::vector<std::string> items = {
        "ffmpeg",    "-hide_banner",
        "-nostdin",  "-y",
        "-f",        "lavfi",
        "-i",        "anoisesrc=color=pink:amplitude=0.2:sample_rate=48000",
        "-t",        "6",
        "-metadata", "title=Tone"};
    items.insert(items.end(), source.encoding.begin(), source.encoding.end());
    items.push_back((folders.work / source.name).string());
    const test::ToolResult made = test::RunTool(items);
    ASSERT_EQ(made.exit_code, 0) << made.output;
    all.push_back(source.name);
  }
  const std::vector<std::string> wavs = {"float.wav", "s24.wav", "s16.wav", "mono.wav",
                                         "surround.wav"};
  struct Run {
    std::string folder;
    std::vector<std::string> sources;
    std::vector<std::string> extension;
  } const runs[] = {{"same", all, {}},
                    {"flac", wavs, {"--ext", "flac"}},
                    {"aiff", {"float.wav", "s24.wav"}, {"--ext", "aiff"}}};
  for (const Run& run : runs) {
    fs::create_directories(folders.work / run.folder);
    std::vector<std::string> arguments = {"--render", "1", "--out", run.folder};
    arguments.insert(arguments.end(), run.extension.begin(), run.extension.end());
    arguments.insert(arguments.end(), run.sources.begin(), run.sources.end());
    const test::CliRun rendered = test::RunCli(arguments, folders.program, folders.work);
    ASSERT_EQ(rendered.status, 0) << rendered.out << rendered.err;
  }

  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.output);
    const StreamReport source = Report(folders.work / e.source);
    const StreamReport output = Report(folders.work / e.output);
    EXPECT_EQ(output.codec, e.codec);
    EXPECT_EQ(output.sampleFormat, e.sampleFormat);
    if (e.rawBits != 0) {
      EXPECT_EQ(output.rawBits, e.rawBits);
    }
    EXPECT_EQ(output.sampleRate, source.sampleRate);
    EXPECT_EQ(output.channels, source.channels);
    // A WAV without a channel mask leaves the layout unknown; the count is all there is to keep.
    if (e.layoutLabel && source.layout != "unknown") {
      EXPECT_EQ(output.layout, source.layout);
    }
    if (e.leastBitRate > 0) {
      ASSERT_GT(source.bitRate, 0);
      EXPECT_GE(output.bitRate, e.leastBitRate * source.bitRate) << source.bitRate;
    }
    EXPECT_EQ(output.title, "Tone") << "the tags are kept";
  }

  // Every render got the preset's filter item as it is, with the options between it and the
  // output.
  const std::string filter =
      test::PresetFilter(1, folders.presetFile()) + "," + std::string(kOutputPeakFilter);
  const auto calls = recorder.Calls("ffmpeg");
  ASSERT_EQ(calls.size(), all.size() + wavs.size() + 2);
  for (const auto& call : calls) {
    const auto af = std::find(call.begin(), call.end(), "-af");
    ASSERT_NE(af, call.end());
    ASSERT_LT(af + 6, call.end());
    EXPECT_EQ(af[1], filter);
    EXPECT_EQ(std::vector<std::string>(af + 2, af + 7),
              (std::vector<std::string>{"-filter_threads", "1", "-map", "0:a:0", "-map_metadata"}));
    // The format's name, then the unnamed staged output, which ffmpeg writes by descriptor.
    const std::string folder = fs::path(call.back().substr(test::DescriptorOf("").size()))
                                   .parent_path()
                                   .filename()
                                   .string();
    EXPECT_TRUE(test::IsUnnamedFileIn(call.back(), folders.work / folder)) << call.back();
    ASSERT_GE(call.size(), 3u);
    EXPECT_EQ(call[call.size() - 3], "-f");
  }
}

}  // namespace
}  // namespace veq
