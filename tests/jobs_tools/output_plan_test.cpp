#include "jobs/output_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jobs/output_format.h"

namespace veq {
namespace {

using Items = std::vector<std::string>;

ProbeFacts Probe(int audioStreams, std::vector<PictureStreamFacts> pictures) {
  ProbeFacts probe;
  for (int i = 0; i < audioStreams; ++i) {
    probe.audioStreams.push_back({"mp3", 44100, "stereo", "fltp", 128, {}});
  }
  probe.pictures = std::move(pictures);
  probe.ended = true;
  return probe;
}

// The options before those that keep the source's format.
Items StreamOptions(const OutputPlan& plan, const ProbeFacts& probe, const std::string& output) {
  const Items format = OutputFormatOptions(probe.audioStreams, probe.bitRateKbps, "a.mp3", output);
  EXPECT_GE(plan.options.size(), format.size());
  EXPECT_TRUE(std::equal(format.rbegin(), format.rend(), plan.options.rbegin()))
      << "the format's options come last";
  return Items(plan.options.begin(), plan.options.end() - static_cast<long>(format.size()));
}

TEST(OutputPlanTest, TheFirstAudioStreamAndTheCoverPictureWhereTheFormatHoldsOne) {
  const std::vector<PictureStreamFacts> jpeg = {{"0:1", "mjpeg"}};
  struct Case {
    const char* output;
    ProbeFacts probe;
    Items streams;
    std::vector<std::string> notes;
  } const cases[] = {
      {"b.wav", Probe(1, {}), {"-map", "0:a:0"}, {}},
      // Nothing known of the source: its first audio stream, and nothing else, all the same.
      {"b.wav", ProbeFacts(), {"-map", "0:a:0"}, {}},
      {"b.mp3", Probe(1, jpeg), {"-map", "0:a:0", "-map", "0:1", "-c:v", "copy"}, {}},
      {"b.FLAC", Probe(1, jpeg), {"-map", "0:a:0", "-map", "0:1", "-c:v", "copy"}, {}},
      {"b.m4a", Probe(1, jpeg), {"-map", "0:a:0", "-map", "0:1", "-c:v", "copy"}, {}},
      {"b.mp4", Probe(1, jpeg), {"-map", "0:a:0", "-map", "0:1", "-c:v", "copy"}, {}},
      {"b.ogg", Probe(1, jpeg), {"-map", "0:a:0"}, {"cover picture left out"}},
      {"b.wav", Probe(1, jpeg), {"-map", "0:a:0"}, {"cover picture left out"}},
      {"b.opus", Probe(1, jpeg), {"-map", "0:a:0"}, {"cover picture left out"}},
      // Every picture the format holds; one it may not take (a GIF) is left out.
      {"b.mp3",
       Probe(1, {{"0:1", "mjpeg"}, {"0:2", "png"}, {"0:3", "gif"}}),
       {"-map", "0:a:0", "-map", "0:1", "-map", "0:2", "-c:v", "copy"},
       {"cover picture left out"}},
      {"b.ogg",
       Probe(1, {{"0:1", "mjpeg"}, {"0:2", "png"}}),
       {"-map", "0:a:0"},
       {"2 cover pictures left out"}},
      {"b.mka", Probe(2, {}), {"-map", "0:a:0"}, {"1 of 2 audio streams rendered"}},
      {"b.flac",
       Probe(3, jpeg),
       {"-map", "0:a:0", "-map", "0:1", "-c:v", "copy"},
       {"1 of 3 audio streams rendered"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const OutputPlan plan = PlanOutput(c.probe, "a.mp3", c.output);
    EXPECT_EQ(StreamOptions(plan, c.probe, c.output), c.streams);
    EXPECT_EQ(plan.notes, c.notes);
  }
}

}  // namespace
}  // namespace veq
