/*
 * Checks which ffmpeg options are chosen so that an output keeps the codec, sample depth or bit
 * rate of its source as far as its format can. The inputs are facts about the audio streams, the
 * file's overall rate and the two file names; ffmpeg itself is not run. Stream builds the facts,
 * and Tagged puts the metadata options in front of the expected ones. The lists are compared
 * whole, so the order of the options counts too.
 */
#include "jobs/output_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veq {
namespace {

// Leaving out the rate stands for a stream that reports none, as with Opus, where the file's rate
// steps in.
AudioStreamFacts Stream(const char* codec, const char* format, std::optional<int> kbps = {},
                        std::optional<int> rawBits = {}, int rate = 44100) {
  return {codec, rate, "stereo", format, kbps, rawBits};
}

// The first pair copies the file's own tags, the second those of the first audio stream, which is
// where Ogg files carry theirs.
const std::vector<std::string> kTags = {"-map_metadata", "0", "-map_metadata", "0:s:a:0"};

std::vector<std::string> Tagged(std::vector<std::string> options) {
  options.insert(options.begin(), kTags.begin(), kTags.end());
  return options;
}

TEST(OutputFormatTest, KeepsWhatTheOutputsFormatCanHold) {
  struct Case {
    const char* what;
    // A lossy rate may be rounded up to a step the format has: an MP3 at 171 gets 192k, and one at
    // 20 with 22050 Hz gets 24k, while Opus at 97 stays at 97k.
    AudioStreamFacts stream;
    // Used only when the stream has no rate: the AAC case has 256 in the stream and 260 in the
    // file, and expects 256k.
    std::optional<int> fileKbps;
    const char* source;
    // The extension counts regardless of case: b.WAV gets the 24-bit codec just as b.wav does.
    const char* output;
    std::vector<std::string> options;  // after the tags
  } const cases[] = {
      {"Vorbis .oga stays Vorbis (the default would be FLAC)",
       Stream("vorbis", "fltp", 112),
       {},
       "a.oga",
       "b.oga",
       {"-c:a", "libvorbis", "-b:a", "112k"}},
      {"24-bit WAV stays 24-bit",
       Stream("pcm_s24le", "s32", 2116, 24),
       {},
       "a.wav",
       "b.WAV",
       {"-c:a", "pcm_s24le"}},
      {"float WAV stays float",
       Stream("pcm_f32le", "flt", 2822),
       {},
       "a.wav",
       "b.wav",
       {"-c:a", "pcm_f32le"}},
      {"16-bit WAV is the default", Stream("pcm_s16le", "s16", 1411), {}, "a.wav", "b.wav", {}},
      {"float to FLAC: the 24 bits it holds",
       Stream("pcm_f32le", "flt", 2822),
       {},
       "a.wav",
       "b.flac",
       {"-sample_fmt", "s32"}},
      {"16 bits to FLAC stay 16",
       Stream("pcm_s16le", "s16", 1411),
       {},
       "a.wav",
       "b.flac",
       {"-sample_fmt", "s16"}},
      {"24-bit FLAC stays 24",
       Stream("flac", "s32", {}, 24),
       {},
       "a.flac",
       "b.flac",
       {"-sample_fmt", "s32"}},
      {"24-bit FLAC to WAV",
       Stream("flac", "s32", {}, 24),
       {},
       "a.flac",
       "b.wav",
       {"-c:a", "pcm_s24le"}},
      {"float to AIFF",
       Stream("pcm_f32le", "flt", 2822),
       {},
       "a.wav",
       "b.aiff",
       {"-c:a", "pcm_f32be"}},
      {"8-bit to AIFF", Stream("pcm_u8", "u8", 352), {}, "a.wav", "b.aif", {"-c:a", "pcm_s8"}},
      {"64-bit float to WAV",
       Stream("pcm_f64be", "dbl", 5644),
       {},
       "a.aiff",
       "b.wav",
       {"-c:a", "pcm_f64le"}},
      {"a lossy source to WAV: its float says nothing",
       Stream("mp3", "fltp", 192),
       {},
       "a.mp3",
       "b.wav",
       {}},
      {"MP3 keeps its rate", Stream("mp3", "fltp", 192), {}, "a.mp3", "b.mp3", {"-b:a", "192k"}},
      {"a variable MP3 rate rounds up",
       Stream("mp3", "fltp", 171),
       {},
       "a.mp3",
       "b.mp3",
       {"-b:a", "192k"}},
      {"MP3 at a low sample rate",
       Stream("mp3", "fltp", 20, {}, 22050),
       {},
       "a.mp3",
       "b.mp3",
       {"-b:a", "24k"}},
      {"Opus without a stream rate takes the file's, held",
       Stream("opus", "fltp"),
       97,
       "a.opus",
       "b.opus",
       {"-b:a", "97k", "-vbr", "off"}},
      {"Opus in .ogg stays Opus",
       Stream("opus", "fltp"),
       97,
       "a.ogg",
       "b.ogg",
       {"-c:a", "libopus", "-b:a", "97k", "-vbr", "off"}},
      {"AAC in .m4a", Stream("aac", "fltp", 256), 260, "a.m4a", "b.m4a", {"-b:a", "256k"}},
      {"another codec is not the source's", Stream("mp3", "fltp", 320), {}, "a.mp3", "b.ogg", {}},
      {"a codec without an encoder is left to ffmpeg",
       Stream("wmapro", "fltp", 128),
       {},
       "a.wma",
       "b.wma",
       {}},
      {"an extension it does not know: the codec is named",
       Stream("alac", "s32p", {}, 24),
       {},
       "a.caf",
       "b.caf",
       {"-c:a", "alac"}},
  };
  for (const Case& c : cases) {
    // An EXPECT, so one failing case does not hide the others; its description tells which one it
    // was.
    EXPECT_EQ(OutputFormatOptions({c.stream}, c.fileKbps, c.source, c.output), Tagged(c.options))
        << c.what;
  }
}

TEST(OutputFormatTest, ASourceWithoutAnAudioStreamGetsNoOptions) {
  // Not even the metadata options are given, although the file has a rate.
  EXPECT_TRUE(OutputFormatOptions({}, 128, "a.wav", "b.wav").empty());
}

TEST(OutputFormatTest, TheFirstAudioStreamDecides) {
  // If the second stream decided, no codec would be named, as in the table's case of an MP3 source
  // written to WAV.
  EXPECT_EQ(OutputFormatOptions({Stream("pcm_s24le", "s32", 2116, 24), Stream("mp3", "fltp", 64)},
                                {}, "a.wav", "b.wav"),
            Tagged({"-c:a", "pcm_s24le"}));
}

}  // namespace
}  // namespace veq
