#include "jobs/tool_lines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "jobs/channel_layout.h"
#include "jobs/output_peak.h"
#include "support/audio_tools.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

void MakeExecutable(const std::filesystem::path& file) {
  std::ofstream(file) << "#!/bin/sh\nexit 0\n";
  chmod(file.c_str(), 0755);
}

TEST(MasterGainTextTest, PlainShortestDecimal) {
  struct Case {
    int slider;
    const char* text;
  };
  for (const Case& c : {Case{5, "1"}, Case{6, "1.2"}, Case{2, "0.4"}, Case{-3, "-0.6"},
                        Case{0, "0"}, Case{-10, "-2"}, Case{7, "1.4"}, Case{9, "1.8"}}) {
    EXPECT_EQ(MasterGainText(c.slider / 5.0), c.text) << c.slider;
  }
}

TEST(ToolLinesTest, ToolsInTheProgramFolderComeFirst) {
  test::TempDir program;
  for (const char* tool : {"ffprobe", "ffplay", "ffmpeg"}) MakeExecutable(program / tool);
  const std::string folder = program.path().string();
  const std::string src = "/music/my song.wav";

  ToolLine probe = ProbeLine(folder, src);
  EXPECT_EQ(probe.text, folder + "/ffprobe -hide_banner -stats -i " + src);
  EXPECT_EQ(probe.items,
            (std::vector<std::string>{folder + "/ffprobe", "-hide_banner", "-stats", "-i", src}));

  // The player's filter graph runs on one thread.
  const ToolItem oneBand{1.0, {EqFilter{0, 1, {}}}};
  ToolLine preview = PreviewLine(folder, src, oneBand);
  EXPECT_EQ(preview.text, folder + "/ffplay -filter_threads 1 -i " + src +
                              " -af \"volume=1\",equalizer=f=19:width_type=o:width=1:g=0");
  EXPECT_EQ(preview.items,
            (std::vector<std::string>{folder + "/ffplay", "-filter_threads", "1", "-i", src, "-af",
                                      "volume=1,equalizer=f=19:width_type=o:width=1:g=0"}));

  // A live preview puts its filters in front of the volume filter; a new player that takes
  // over starts where the last one was; the window's options come first.
  const std::string eq =
      "equalizer=f=1:width_type=o:width=25:g=-5,equalizer=f=31.5:width_type=o:width=2:g=3";
  const ToolItem item{1.0, {EqFilter{kLowCutBand, 25, {}}, EqFilter{3, 2, {-3, true}}}};
  PreviewExtras extras;
  extras.leadingFilters = "azmq=bind_address=A";
  extras.leadingFilterCount = 1;
  extras.start = "12.34";
  extras.windowOptions = {"-window_title", "Preview of x", "-left", "3"};
  ToolLine live = PreviewLine(folder, src, item, extras);
  EXPECT_EQ(live.text, folder +
                           "/ffplay -window_title \"Preview of x\" -left 3 -filter_threads 1 "
                           "-ss 12.34 -i " +
                           src + " -af \"azmq=bind_address=A,volume=1\"," + eq);
  EXPECT_EQ(live.items,
            (std::vector<std::string>{folder + "/ffplay", "-window_title", "Preview of x", "-left",
                                      "3", "-filter_threads", "1", "-ss", "12.34", "-i", src, "-af",
                                      "azmq=bind_address=A,volume=1," + eq}));
  EXPECT_EQ(PreviewFilterItem(item, extras), live.items.back());
  EXPECT_EQ(PreviewFilterItem(item, {}), "volume=1," + eq);
  EXPECT_EQ(MakePreviewItem(item, extras).leadingFilterCount, 1);

  // A source without a channel layout gets the usual one named, after the live filters.
  extras.channelLayout = "2 channels";
  EXPECT_EQ(PreviewFilterItem(item, extras),
            "azmq=bind_address=A,aformat=channel_layouts=stereo,volume=1," + eq);
  EXPECT_EQ(PreviewLine(folder, src, item, extras).items.back(), PreviewFilterItem(item, extras));
  EXPECT_EQ(MakePreviewItem(item, extras).leadingFilterCount, 2) << "the layout is a filter";
  PreviewExtras layoutOnly;
  layoutOnly.channelLayout = "1 channels";
  EXPECT_EQ(PreviewFilterItem(item, layoutOnly), "aformat=channel_layouts=mono,volume=1," + eq);
  layoutOnly.channelLayout = "stereo";
  EXPECT_EQ(PreviewFilterItem(item, layoutOnly), "volume=1," + eq);

  // The render's filter item ends with the peak measurement, after the built chain's EQ
  // string; the output options come next, before the output.
  const std::string peak(kOutputPeakFilter);
  EqChain built;
  built.lowCut = true;
  built.bandWidth = 2;
  built.bands[3] = {-3, true};
  const std::string builtText = EqStringText(built);
  ASSERT_EQ(builtText.rfind("equalizer=f=1:width_type=o:width=25:g=-5,equalizer=f=31.5:width_type="
                            "o:width=2:g=3,equalizer=f=33:width_type=o:width=2:g=0,",
                            0),
            0u);
  ToolLine render =
      RenderLine(folder, src, 1.2, built, 44100, {"-c:a", "pcm_s24le"}, "/out/-x.wav");
  EXPECT_EQ(render.text, folder + "/ffmpeg -y -i " + src + " -af \"volume=1.2\"," + builtText +
                             "," + peak + " -filter_threads 1 -c:a pcm_s24le /out/-x.wav");
  EXPECT_EQ(render.items,
            (std::vector<std::string>{folder + "/ffmpeg", "-y", "-i", src, "-af",
                                      "volume=1.2," + builtText + "," + peak, "-filter_threads",
                                      "1", "-c:a", "pcm_s24le", "/out/-x.wav"}));

  // A source whose format only its name tells gets its demuxer in front of the input (before
  // ffprobe's -stats, which takes the item after it).
  EXPECT_EQ(ProbeLine(folder, "/proc/self/fd/7", "s16le").items,
            (std::vector<std::string>{folder + "/ffprobe", "-hide_banner", "-f", "s16le", "-stats",
                                      "-i", "/proc/self/fd/7"}));
  EXPECT_EQ(ProbeLine(folder, "/proc/self/fd/7", "s16le").text,
            folder + "/ffprobe -hide_banner -f s16le -stats -i /proc/self/fd/7");
  render = RenderLine(folder, "/proc/self/fd/7", 1.2, built, 44100, {}, "/out/x.wav", "mulaw");
  EXPECT_EQ(render.text, folder + "/ffmpeg -y -f mulaw -i /proc/self/fd/7 -af \"volume=1.2\"," +
                             builtText + "," + peak + " -filter_threads 1 /out/x.wav");
  EXPECT_EQ(render.items,
            (std::vector<std::string>{
                folder + "/ffmpeg", "-y", "-f", "mulaw", "-i", "/proc/self/fd/7", "-af",
                "volume=1.2," + builtText + "," + peak, "-filter_threads", "1", "/out/x.wav"}));
}

// The filters that would poison the output at the source's rate are not handed on, in the
// item nor in the text; the rest of the chain is, as it is.
TEST(ToolLinesTest, FiltersThatWouldPoisonTheOutputAreLeftOut) {
  // At 16 kHz the 8 kHz band lies at half the rate.
  EqChain chain;
  chain.bands[18] = {-4, true};
  chain.bands[27] = {-6, true};
  chain.bands[28] = {-2, true};
  const std::string whole = EqStringText(chain);
  const std::string eightK = ",equalizer=f=8000:width_type=o:width=1:g=6";
  ASSERT_NE(whole.find(eightK), std::string::npos);
  const std::string kept =
      whole.substr(0, whole.find(eightK)) + whole.substr(whole.find(eightK) + eightK.size());
  ASSERT_NE(kept.find("equalizer=f=1000:width_type=o:width=1:g=4,"), std::string::npos);
  ASSERT_NE(kept.find(",equalizer=f=10000:width_type=o:width=1:g=2,"), std::string::npos);
  ToolLine preview = PreviewLine("/p", "in.wav", MakeToolItem(chain, 1.0, 16000));
  EXPECT_EQ(preview.items.back(), "volume=1," + kept)
      << "the 10 kHz band is kept: ffmpeg itself skips it at 16 kHz";
  EXPECT_EQ(preview.text.substr(preview.text.find(" -i ")), " -i in.wav -af \"volume=1\"," + kept);
  const std::string peak(kOutputPeakFilter);
  ToolLine render = RenderLine("/p", "in.wav", 1.0, chain, 16000, {}, "out.wav");
  EXPECT_EQ(render.items[5], "volume=1," + kept + "," + peak);
  EXPECT_EQ(render.text.substr(render.text.find(" -y ")),
            " -y -i in.wav -af \"volume=1\"," + kept + "," + peak + " -filter_threads 1 out.wav");
  EXPECT_EQ(RenderLine("/p", "in.wav", 1.0, chain, 44100, {}, "out.wav").items[5],
            "volume=1," + whole + "," + peak);
}

// The layout ffmpeg takes for a stream that names none, as ffprobe shows such a stream.
TEST(ChannelLayoutFilterTest, ACountWithoutALayoutGetsTheUsualOne) {
  struct Case {
    const char* probed;
    const char* filter;
  };
  const Case cases[] = {
      {"1 channels", "aformat=channel_layouts=mono"},
      {"2 channels", "aformat=channel_layouts=stereo"},
      {"3 channels", "aformat=channel_layouts=2.1"},
      {"6 channels", "aformat=channel_layouts=5.1"},
      {"8 channels", "aformat=channel_layouts=7.1"},
      {"24 channels", "aformat=channel_layouts=22.2"},
      {"9 channels", ""},  // none that ffmpeg would take
      {"stereo", ""},
      {"5.1(side)", ""},
      {"mono", ""},
      {" channels", ""},
      {"x2 channels", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ChannelLayoutFilter(c.probed), c.filter) << c.probed;
}

TEST(ToolLinesTest, MissingToolsAreLookedUpOnPath) {
  test::TempDir program;
  test::TempDir elsewhere;
  MakeExecutable(elsewhere / "ffmpeg");
  const std::string oldPath = std::getenv("PATH");
  setenv("PATH", ("relative:" + elsewhere.path().string() + "/:" + oldPath).c_str(), 1);
  EXPECT_EQ(ToolFolder(program.path().string(), "ffmpeg"), elsewhere.path().string());
  EXPECT_EQ(ToolFolder(program.path().string(), "no-such-tool-here"), program.path().string())
      << "a tool found nowhere keeps the program folder";
  setenv("PATH", oldPath.c_str(), 1);
}

TEST(ToolLinesTest, EmptyPathsGiveNoItemAndAnUnbuiltEqStringLeavesTheVolumeAlone) {
  const std::string peak(kOutputPeakFilter);
  ToolLine render = RenderLine("/p", "", 1.0, std::nullopt, 44100, {}, "");
  const auto af = std::find(render.items.begin(), render.items.end(), "-af");
  ASSERT_NE(af, render.items.end());
  EXPECT_EQ(af[1], "volume=1," + peak) << "no empty filter between two commas";
  EXPECT_EQ(render.items.back(), "1") << "no output item";
  EXPECT_EQ(std::count(render.items.begin(), render.items.end(), std::string()), 0);
  EXPECT_EQ(render.text.substr(render.text.find(" -y")),
            " -y -i  -af \"volume=1\"," + peak + " -filter_threads 1 ");
}

TEST(ToolLinesTest, TheToolsAcceptTheFilterOfAnUnbuiltEqString) {
  test::TempDir dir;
  test::GenerateAudio(dir / "in.wav", 0.2);
  ToolLine render = RenderLine("/p", (dir / "in.wav").string(), 1.0, std::nullopt, 44100, {},
                               (dir / "out.wav").string());
  std::vector<std::string> argv(render.items.begin() + 1, render.items.end());
  argv.insert(argv.begin(), "ffmpeg");
  test::ToolResult r = test::RunTool(argv);
  EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST(ToolLinesTest, AHostileFileNameStaysOneItem) {
  const std::string src = "/tmp/a \"b\" 'c' $(touch pwned) `x`; -d\n.wav";
  ToolLine render = RenderLine("/p", src, 1.0, std::nullopt, 44100, {}, src + ".out.wav");
  ASSERT_EQ(render.items.size(), 9u);
  EXPECT_EQ(render.items[3], src);
  EXPECT_EQ(render.items[8], src + ".out.wav");
}

}  // namespace
}  // namespace veq
