#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/cli_process.h"
#include "support/audio_tools.h"
#include "support/odd_sources.h"
#include "support/restricted_folders.h"
#include "support/result_texts.h"
#include "support/temp_dir.h"
#include "support/tool_front_end.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

using test::Listing;

class CliRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(out);
    test::GenerateAudio(folders.work / "tone.wav", 2.0, "sine=frequency=440");
    test::GenerateAudio(folders.work / "noise.wav", 3.0);
  }

  test::CliRun Run(const std::vector<std::string>& arguments) const {
    return test::RunCli(arguments, folders.program, folders.work);
  }

  const test::CliFolders folders;
  const fs::path out = folders.work / "out";
};

TEST_F(CliRenderTest, RendersEverySourceWithThePresetsFilter) {
  const test::CliRun run = Run({"--render", "1", "tone.wav", "noise.wav", "--out", "out"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(test::WithoutPeaks(run.out), "done: out/tone.wav\ndone: out/noise.wav\n") << run.out;
  EXPECT_EQ(run.err, "");  // not a terminal: no progress bar
  EXPECT_EQ(Listing(out), (std::vector<std::string>{"noise.wav", "tone.wav"}));

  const std::string filter = test::PresetFilter(1, folders.presetFile());
  ASSERT_EQ(filter.rfind("volume=1.4,equalizer=f=1:width_type=o:width=25:g=-5,", 0), 0u) << filter;
  for (const char* name : {"tone.wav", "noise.wav"}) {
    SCOPED_TRACE(name);
    const auto sourceSeconds = test::ProbeDurationSeconds(folders.work / name);
    const auto outputSeconds = test::ProbeDurationSeconds(out / name);
    ASSERT_TRUE(sourceSeconds && outputSeconds);
    EXPECT_NEAR(*outputSeconds, *sourceSeconds, 0.05);
    // The output sounds like the source run through the preset's filter, not like the source.
    const auto expected = test::RmsLevelDb(folders.work / name, filter);
    const auto rendered = test::RmsLevelDb(out / name);
    const auto original = test::RmsLevelDb(folders.work / name);
    ASSERT_TRUE(expected && rendered && original);
    EXPECT_NEAR(*rendered, *expected, 0.05);
    EXPECT_GT(std::abs(*rendered - *original), 1.0);
  }
}

TEST_F(CliRenderTest, ExtensionAndPresetThatMovesNoBand) {
  // Preset 3 moves only the gain slider, so the EQ string stays unbuilt: the volume alone.
  EXPECT_EQ(test::PresetFilter(3, folders.presetFile()), "volume=0.6");
  const test::CliRun run = Run({"--render", "3", "tone.wav", "--out", "out", "--ext", ".flac"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(test::WithoutPeaks(run.out), "done: out/tone.flac\n") << run.out;
  const auto rendered = test::RmsLevelDb(out / "tone.flac");
  const auto original = test::RmsLevelDb(folders.work / "tone.wav");
  ASSERT_TRUE(rendered && original);
  EXPECT_NEAR(*rendered - *original, 20 * std::log10(0.6), 0.1);

  const test::CliRun again = Run({"--render", "3", "tone.wav", "--out", "out", "--ext", "ogg"});
  EXPECT_EQ(test::WithoutPeaks(again.out), "done: out/tone.ogg\n") << again.out;
  EXPECT_TRUE(test::ProbeDurationSeconds(out / "tone.ogg"));
}

TEST_F(CliRenderTest, FailuresAreReportedPerFileAndLoseNothing) {
  test::WriteFileBytes(folders.work / "text.wav", "this is not audio\n");
  test::WriteFileBytes(out / "tone.wav", "an older render");

  const test::CliRun run =
      Run({"--render", "1", "missing.wav", "text.wav", "tone.wav", "noise.wav", "--out", "out"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(test::WithoutPeaks(run.out),
            "failed: missing.wav: no such file\n"
            "failed: text.wav: no audio stream\n"
            "skipped: out/tone.wav exists (use --overwrite)\n"
            "done: out/noise.wav\n");
  EXPECT_EQ(test::ReadFileBytes(out / "tone.wav"), "an older render");
  EXPECT_EQ(Listing(out), (std::vector<std::string>{"noise.wav", "tone.wav"}));

  // Replacing is asked for, but a failed render still keeps the older output.
  test::WriteFileBytes(out / "text.wav", "an older render");
  const test::CliRun replace = Run({"--render", "1", "text.wav", "--out", "out", "--overwrite"});
  EXPECT_EQ(replace.status, 1);
  EXPECT_EQ(replace.out.rfind("failed: text.wav: ", 0), 0u) << replace.out;
  EXPECT_EQ(test::ReadFileBytes(out / "text.wav"), "an older render");

  const test::CliRun replaced = Run({"--render", "1", "tone.wav", "--out", "out", "--overwrite"});
  EXPECT_EQ(replaced.status, 0);
  EXPECT_EQ(test::WithoutPeaks(replaced.out), "done: out/tone.wav\n") << replaced.out;
  EXPECT_NEAR(test::ProbeDurationSeconds(out / "tone.wav").value_or(0), 2.0, 0.05);
  EXPECT_EQ(Listing(out), (std::vector<std::string>{"noise.wav", "text.wav", "tone.wav"}));
}

TEST_F(CliRenderTest, OnlySoundFromFilesIsRendered) {
  ASSERT_EQ(test::RunTool({"ffmpeg", "-hide_banner", "-y", "-f", "lavfi", "-i", "testsrc=s=64x64",
                           "-frames:v", "1", (folders.work / "cover.png").string()})
                .exit_code,
            0);
  ASSERT_EQ(test::RunTool({"ffmpeg", "-hide_banner", "-y", "-f", "lavfi", "-i", "testsrc=s=64x64",
                           "-t", "1", "-c:v", "mpeg4", (folders.work / "video.mp4").string()})
                .exit_code,
            0);
  test::WriteFileBytes(folders.work / "notes.wav", "these are notes, not sound\n");
  // A pipe nobody writes to would hold the probe up for ever.
  ASSERT_EQ(mkfifo((folders.work / "pipe.wav").c_str(), 0644), 0);
  fs::create_directory(folders.work / "folder.wav");

  const test::CliRun run = Run({"--render", "1", "cover.png", "video.mp4", "notes.wav", "pipe.wav",
                                "folder.wav", "tone.wav", "--out", "out"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(test::WithoutPeaks(run.out),
            "failed: cover.png: no audio stream\n"
            "failed: video.mp4: no audio stream\n"
            "failed: notes.wav: no audio stream\n"
            "failed: pipe.wav: not a regular file\n"
            "failed: folder.wav: is a folder\n"
            "done: out/tone.wav\n");
  EXPECT_EQ(Listing(out), (std::vector<std::string>{"tone.wav"}));
}

// Sources whose names change after the batch was planned, while the first one renders: the
// tools read only files the program opened and found to be regular, so a pipe put in a
// source's place holds nothing up, and a source that went is said to be gone.
TEST_F(CliRenderTest, ASourceReplacedOrRemovedAfterPlanningIsToldAsSuch) {
  test::GenerateAudio(folders.work / "piped.wav", 1.0);
  test::GenerateAudio(folders.work / "gone.wav", 1.0);
  // The first render changes the other two names, as someone might at that moment.
  const std::string swap = "cd " + test::ShellQuoted(folders.work.string()) +
                           " && if [ ! -e swapped ]; then : > swapped; rm piped.wav gone.wav;"
                           " mkfifo piped.wav; fi\nexec \"$REAL\" \"$@\"";
  test::WriteToolFrontEnd(folders.program, "ffmpeg", swap);
  const test::CliRun run =
      Run({"--render", "1", "tone.wav", "piped.wav", "gone.wav", "--out", "out", "--jobs", "1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(test::WithoutPeaks(run.out),
            "done: out/tone.wav\nfailed: piped.wav: not a regular file\n"
            "failed: gone.wav: no longer there\n")
      << run.out << run.err;
  EXPECT_EQ(Listing(out), std::vector<std::string>{"tone.wav"});
}

// A later source is probed while the first one renders; one replaced after that probe by
// another file is rendered with what its own probe says: here a 44.1 kHz file in place of a
// 48 kHz one, at whose rate preset 2 leaves its 20 kHz band out, and shorter than the first.
TEST_F(CliRenderTest, ASourceReplacedAfterItWasProbedAheadIsProbedAgain) {
  test::GenerateAudio(folders.work / "later.wav", 3.0, "sine=frequency=440", 48000);
  test::GenerateAudio(folders.work / "other.wav", 1.0, "sine=frequency=440", 44100);
  // The first render waits until the later source has long been probed, then replaces it.
  const std::string swap = "cd " + test::ShellQuoted(folders.work.string()) +
                           " && if [ ! -e swapped ]; then : > swapped; sleep 1;"
                           " mv other.wav later.wav; fi\nexec \"$REAL\" \"$@\"";
  test::WriteToolFrontEnd(folders.program, "ffmpeg", swap);
  const test::CliRun run =
      Run({"--render", "2", "tone.wav", "later.wav", "--out", "out", "--jobs", "1"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(test::WithoutPeaks(run.out),
            "done: out/tone.wav (20K band left out at 44100Hz)\n"
            "done: out/later.wav (20K band left out at 44100Hz)\n")
      << "no cut-short note from the first file's duration, no 48 kHz chain";
  EXPECT_NEAR(test::ProbeDurationSeconds(out / "later.wav").value_or(0), 1.0, 0.02);
}

// A batch probes a PCM WAV's header alone and lets the render's ffmpeg, which reads on, confirm
// the codec: where it reads something else the source is probed whole and rendered again, so
// the output is what the whole probe's facts make of it (the source's MP3 kept, as for any MP3
// in a WAV), never the PCM the header promised.
TEST_F(CliRenderTest, ASourceWhoseSamplesAreNotWhatItsHeaderSaysIsRenderedAsFfmpegReadsIt) {
  test::MakeMp3DisguisedAsPcmWav(folders.work / "disguised.wav");
  ASSERT_EQ(test::ProbeStreams(folders.work / "disguised.wav"),
            (std::vector<test::StreamInfo>{{"audio", "mp3"}}));
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    fs::remove_all(out);
    fs::create_directories(out);
    // With two at once the second is probed ahead of its turn.
    const test::CliRun run =
        Run({"--render", "1", "tone.wav", "disguised.wav", "--out", "out", "--jobs", jobs});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(test::WithoutPeaks(run.out), "done: out/tone.wav\ndone: out/disguised.wav\n");
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"disguised.wav", "tone.wav"}));
    EXPECT_EQ(test::ProbeStreams(out / "disguised.wav"),
              (std::vector<test::StreamInfo>{{"audio", "mp3"}}));
    EXPECT_EQ(test::ProbeStreams(out / "tone.wav"),
              (std::vector<test::StreamInfo>{{"audio", "pcm_s16le"}}));
    EXPECT_NEAR(test::DecodedSeconds(out / "disguised.wav"), 2.0, 0.1);
  }
}

TEST_F(CliRenderTest, NamesTheFileSystemCannotHoldAreRefusedBeforeRendering) {
  // 255 characters is the longest name; with "flac" for "wav" the output's name is 256.
  const std::string stem(251, 's');
  fs::copy_file(folders.work / "tone.wav", folders.work / (stem + ".wav"));
  for (const bool overwrite : {false, true}) {
    std::vector<std::string> arguments = {"--render", "1",     stem + ".wav", "--out",
                                          "out",      "--ext", "flac"};
    if (overwrite) arguments.push_back("--overwrite");
    const test::CliRun run = Run(arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "failed: " + stem + ".wav: out/" + stem + ".flac: file name too long\n");
  }
  EXPECT_TRUE(Listing(out).empty());
}

TEST_F(CliRenderTest, OverwriteNeverReplacesAReadOnlyFileOrADeviceOrKeepsAFailedRender) {
  test::WriteFileBytes(out / "tone.wav", "a read-only older render");
  chmod((out / "tone.wav").c_str(), 0444);
  const bool device = mknod((out / "noise.wav").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  const test::CliRun run =
      Run({"--render", "1", "tone.wav", "noise.wav", "--out", "out", "--overwrite"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.rfind("failed: tone.wav: out/tone.wav is read-only\n", 0), 0u) << run.out;
  EXPECT_EQ(test::ReadFileBytes(out / "tone.wav"), "a read-only older render");
  if (device) {
    EXPECT_NE(run.out.find("failed: noise.wav: out/noise.wav is not a regular file\n"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(fs::is_character_file(out / "noise.wav"));
  }

  // A tool that writes part of the output and then fails: the older file stays as it was.
  fs::remove(out / "tone.wav");
  test::WriteFileBytes(out / "tone.wav", "an older render");
  test::WriteToolFrontEnd(folders.program, "ffmpeg", test::kWritesPartThenFails);
  const test::CliRun failed = Run({"--render", "1", "tone.wav", "--out", "out", "--overwrite"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out.rfind("failed: tone.wav: ", 0), 0u) << failed.out;
  EXPECT_EQ(test::ReadFileBytes(out / "tone.wav"), "an older render");
  EXPECT_EQ(Listing(out), (device ? std::vector<std::string>{"noise.wav", "tone.wav"}
                                  : std::vector<std::string>{"tone.wav"}));
}

TEST_F(CliRenderTest, MissingToolFailsEveryFile) {
  // No ffmpeg in the program folder and nothing on PATH to fall back to.
  const test::CliRun run = test::RunCli({"--render", "1", "tone.wav", "--out", "out"},
                                        folders.program, folders.work, {"PATH="});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "failed: tone.wav: ffmpeg could not be started from " +
                         (folders.program / "ffmpeg").string() + "\n");
  EXPECT_TRUE(Listing(out).empty());
}

TEST_F(CliRenderTest, OutputFolderThatCannotBeWritten) {
  const test::UnwritableFolder locked(folders.work / "locked");
  const test::CliRun run = Run({"--render", "1", "tone.wav", "noise.wav", "--out", "locked"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.rfind("failed: tone.wav: cannot write in locked: ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\nfailed: noise.wav: cannot write in locked: "), std::string::npos);
  EXPECT_TRUE(Listing(locked.path()).empty());

  const test::CliRun missing = Run({"--render", "1", "tone.wav", "--out", "nowhere/out"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out,
            "failed: tone.wav: cannot write in nowhere/out: No such file or directory\n");
  EXPECT_FALSE(fs::exists(folders.work / "nowhere"));
}

TEST_F(CliRenderTest, SourceIsNeverItsOwnOutput) {
  const std::string before = test::ReadFileBytes(folders.work / "tone.wav");
  fs::create_symlink(folders.work / "noise.wav", out / "noise.wav");
  fs::create_hard_link(folders.work / "tone.wav", out / "tone.wav");
  const std::string noiseBefore = test::ReadFileBytes(folders.work / "noise.wav");
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  } const cases[] = {
      {{"--render", "1", "tone.wav", "--out", "."},
       "failed: tone.wav: ./tone.wav is a source file\n"},
      {{"--render", "1", "tone.wav", "--out", ".", "--overwrite"},
       "failed: tone.wav: ./tone.wav is a source file\n"},
      {{"--render", "1", "noise.wav", "--out", "out", "--overwrite"},
       "failed: noise.wav: out/noise.wav is a source file\n"},
      {{"--render", "1", "tone.wav", "--out", "out", "--overwrite"},
       "failed: tone.wav: out/tone.wav is a source file\n"},
      // Another source of the same run is protected as well.
      {{"--render", "1", "tone.wav", "out/tone.wav", "--out", "out", "--overwrite"},
       "failed: tone.wav: out/tone.wav is a source file\n"
       "failed: out/tone.wav: out/tone.wav is a source file\n"},
  };
  for (const Case& c : cases) {
    const test::CliRun run = Run(c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, c.line);
    EXPECT_EQ(test::ReadFileBytes(folders.work / "tone.wav"), before);
    EXPECT_EQ(test::ReadFileBytes(folders.work / "noise.wav"), noiseBefore);
  }
  EXPECT_EQ(Listing(folders.work), (std::vector<std::string>{"noise.wav", "out", "tone.wav"}));
}

TEST_F(CliRenderTest, TwoSourcesWithOneOutputName) {
  fs::create_directories(folders.work / "other");
  test::GenerateAudio(folders.work / "other" / "tone.wav", 1.0);
  const test::CliRun run =
      Run({"--render", "1", "tone.wav", "other/tone.wav", "--out", "out", "--overwrite"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(test::WithoutPeaks(run.out),
            "done: out/tone.wav\nfailed: other/tone.wav: out/tone.wav was just written from "
            "another source\n");
  EXPECT_NEAR(test::ProbeDurationSeconds(out / "tone.wav").value_or(0), 2.0, 0.05);
}

TEST_F(CliRenderTest, HostileFileNamesStayOneItem) {
  const std::string hostile = "$(touch pwned) 'q' \"d\" -x;.wav";
  const std::string dashed = "-dash `touch pwned2`.wav";
  fs::copy_file(folders.work / "tone.wav", folders.work / hostile);
  fs::copy_file(folders.work / "noise.wav", folders.work / dashed);
  const test::CliRun run = Run({"--render", "1", "--out", "out", "--", hostile, dashed});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(test::WithoutPeaks(run.out), "done: out/" + hostile + "\ndone: out/" + dashed + "\n");
  EXPECT_NEAR(test::ProbeDurationSeconds(out / hostile).value_or(0), 2.0, 0.05);
  EXPECT_NEAR(test::ProbeDurationSeconds(out / dashed).value_or(0), 3.0, 0.05);
  EXPECT_EQ(Listing(out), (std::vector<std::string>{hostile, dashed}));
  EXPECT_EQ(Listing(folders.work),
            (std::vector<std::string>{hostile, dashed, "noise.wav", "out", "tone.wav"}));
}

TEST_F(CliRenderTest, ProgressBarOnATerminal) {
  test::GenerateAudio(folders.work / "long.wav", 60.0, "sine=frequency=440");
  const test::CliRun run = test::RunCliOnTerminal({"--render", "1", "long.wav", "--out", "out"},
                                                  folders.program, folders.work);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("\r[------------------------] 00.00%  long.wav"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\r[########################] 100.00%  long.wav"), std::string::npos);
  // The bar is blanked before the final line takes its place.
  const std::size_t done = run.out.find("done: out/long.wav (peak -");
  ASSERT_NE(done, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(done - 2, 2), " \r");
  EXPECT_TRUE(test::ResultLinePeak(run.out.substr(done, run.out.size() - done - 1)));
  EXPECT_EQ(run.out.find("\r\n", done) + 2, run.out.size());
}

TEST_F(CliRenderTest, InterruptStopsTheRenderAndLeavesNoOutput) {
  test::GenerateAudio(folders.work / "long.wav", 300.0, "sine=frequency=440");
  bool interrupted = false;
  // One at a time, the source after the interrupted one is left alone.
  const test::CliRun run = test::RunCliOnTerminal(
      {"--render", "1", "long.wav", "tone.wav", "--out", "out", "--jobs", "1"}, folders.program,
      folders.work, [&interrupted](const std::string& shown, pid_t pid) {
        if (!interrupted && shown.find("0/2 done  long.wav") != std::string::npos) {
          interrupted = kill(pid, SIGINT) == 0;
        }
      });
  ASSERT_TRUE(interrupted) << run.out;
  EXPECT_EQ(run.status, 130);
  EXPECT_NE(run.out.find("failed: long.wav: interrupted\r\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("tone.wav"), std::string::npos);
  EXPECT_TRUE(Listing(out).empty());
}

}  // namespace
}  // namespace veq

namespace veq {
namespace {

// Bandwidth 208 poisons the 20 kHz filter at 44.1 kHz but not at 48 kHz, and the 8 kHz band
// lies exactly at half of 16 kHz: each file is rendered without the filters that would spoil
// it at its own rate, and its line says which.
TEST(CliRenderRateTest, FiltersThatWouldSpoilTheOutputAreLeftOutAndNamed) {
  const test::CliFolders folders;
  std::filesystem::create_directories(folders.work / "out");
  test::WriteFileBytes(folders.presetFile(),
                       "[Preset#4]\nFrequency=0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:"
                       "0:0:0:0:0:-2:LowCut=1:Range=0:BandWidth=208:AudioGain=100\n");
  for (const auto& [name, rate] :
       {std::pair{"cd.wav", 44100}, std::pair{"dat.wav", 48000}, std::pair{"voice.wav", 16000}}) {
    test::GenerateAudio(folders.work / name, 1.0, "sine=frequency=440", rate);
  }
  const test::CliRun run =
      test::RunCli({"--render", "4", "cd.wav", "dat.wav", "voice.wav", "--out", "out"},
                   folders.program, folders.work);
  EXPECT_EQ(run.status, 0) << run.out;
  // What was left out follows the peak in the brackets.
  EXPECT_EQ(test::WithoutPeaks(run.out),
            "done: out/cd.wav (20K band left out at 44100Hz)\n"
            "done: out/dat.wav\n"
            "done: out/voice.wav (8K band left out at 16000Hz)\n")
      << run.out;
  EXPECT_NE(run.out.find("done: out/cd.wav (peak -"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" dBFS; 20K band left out at 44100Hz)\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
  for (const char* name : {"cd.wav", "dat.wav", "voice.wav"}) {
    SCOPED_TRACE(name);
    const auto rendered = test::RmsLevelDb(folders.work / "out" / name);
    const auto original = test::RmsLevelDb(folders.work / name);
    ASSERT_TRUE(rendered && original);
    // Bandwidth 208 spreads the +2 dB of the 20 kHz band over the whole range where it runs.
    EXPECT_NEAR(*rendered - *original, std::string(name) == "dat.wav" ? 2 : 0, 0.05);
  }
}

}  // namespace
}  // namespace veq
