// Fuzzes the reader of ffprobe's output: the same output cut into chunks anywhere reads the
// same facts as when it comes whole, nothing of a line counts before its end has arrived, and
// every audio stream line the probe could print reads back to the facts written into it; the
// input's codecs a render's ffmpeg names are read from its input's lines alone.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "jobs/output_readers.h"
#include "jobs/probe_reader.h"

namespace {

using veq::fuzz::Require;

bool SameFacts(const veq::ProbeFacts& a, const veq::ProbeFacts& b) {
  return a.duration == b.duration && a.durationSeconds == b.durationSeconds &&
         a.durationEstimated == b.durationEstimated && a.audioStreams == b.audioStreams &&
         a.pictures == b.pictures && a.ended == b.ended;
}

// What a probe output says, read line by line without the reader: a line ends at a carriage
// return or a line feed, and the last line at the end of the output.
struct LineFacts {
  std::optional<std::string> duration;
  std::vector<veq::AudioStreamFacts> audioStreams;
  std::vector<veq::PictureStreamFacts> pictures;
};

LineFacts ReadLines(std::string_view output, bool ended) {
  LineFacts facts;
  while (!output.empty()) {
    const std::size_t end = output.find_first_of("\r\n");
    if (end == std::string_view::npos && !ended) break;
    const std::string_view line = output.substr(0, end);
    if (!facts.duration && line.find("Duration:") != std::string_view::npos) {
      facts.duration = veq::ReadDuration(line);
    }
    if (auto stream = veq::ReadAudioStreamLine(line)) facts.audioStreams.push_back(*stream);
    if (auto picture = veq::ReadPictureStreamLine(line)) facts.pictures.push_back(*picture);
    if (end == std::string_view::npos) break;
    output.remove_prefix(end + 1);
  }
  return facts;
}

void CheckStream(const veq::AudioStreamFacts& stream) {
  Require(stream.codec.find(' ') == std::string::npos, "a codec name is one word");
  Require(stream.sampleFormat.find(' ') == std::string::npos, "a sample format is one word");
  Require(stream.channelLayout.empty() || stream.channelLayout.front() != ' ',
          "a channel layout has no leading blank");
  Require(stream.sampleRate >= 0 && stream.sampleRate <= 9999999, "a rate has up to 7 digits");
  Require(!stream.bitRateKbps || (*stream.bitRateKbps >= 0 && *stream.bitRateKbps <= 9999999),
          "a bit rate has up to 7 digits");
}

// The output in the chunks its cuts give (a runner never raises an empty chunk before the
// end), then the empty chunk that ends every run.
void CheckChunks(std::string_view output, std::vector<std::size_t> cuts,
                 const veq::ProbeFacts& whole) {
  cuts.push_back(output.size());
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  veq::ProbeReader reader;
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    if (cut == from) continue;
    reader.Receive(output.substr(from, cut - from));
    from = cut;
    // Only whole lines have been read so far, and each of them exactly once.
    const veq::ProbeFacts& facts = reader.Facts();
    const LineFacts sofar = ReadLines(output.substr(0, cut), false);
    Require(!facts.ended, "the output goes on until the empty chunk");
    Require(facts.duration == sofar.duration, "the duration comes with its whole line");
    Require(facts.audioStreams == sofar.audioStreams, "the streams of the whole lines so far");
    Require(facts.pictures == sofar.pictures, "the pictures of the whole lines so far");
    Require(facts.audioStreams.size() <= whole.audioStreams.size() &&
                std::equal(facts.audioStreams.begin(), facts.audioStreams.end(),
                           whole.audioStreams.begin()),
            "the streams so far begin the whole list");
  }
  reader.Receive({});
  Require(SameFacts(reader.Facts(), whole), "the chunks read as the whole output");
  // Whatever a runner might raise after the end changes nothing.
  reader.Receive("\n  Stream #0:9: Audio: pcm_s16le, 8000 Hz, mono, s16\n  Duration: 00:00:01\n");
  Require(SameFacts(reader.Facts(), whole), "nothing counts after the end");
}

// A stream line as ffprobe prints one, from facts the fuzzer chooses.
void CheckStreamLineReadsBack(FuzzedDataProvider& provider) {
  constexpr std::string_view kCodecLetters = "abcdefghijklmnopqrstuvwxyz0123456789_";
  static const char* const kLayouts[] = {"mono", "stereo",     "5.1",        "5.1(side)",
                                         "7.1",  "2 channels", "1 channels", "quad(side)",
                                         "2.1",  "6.1(back)"};
  static const char* const kFormats[] = {"s16", "s16p", "s32", "s32p", "flt", "fltp", "dbl", "u8"};
  static const char* const kTags[] = {"", " ([1][0][0][0] / 0x0001)", " (LC) (mp4a / 0x6134706D)",
                                      " (fLaC / 0x43614C66)"};
  static const char* const kNumbers[] = {"0:0", "0:1(eng)", "0:0[0x1](und)", "1:12"};

  veq::AudioStreamFacts expected;
  for (int n = provider.ConsumeIntegralInRange(1, 12); n > 0; --n) {
    expected.codec +=
        kCodecLetters[provider.ConsumeIntegralInRange<std::size_t>(0, kCodecLetters.size() - 1)];
  }
  expected.sampleRate = provider.ConsumeIntegralInRange(1, 9999999);
  expected.channelLayout = provider.PickValueInArray(kLayouts);
  expected.sampleFormat = provider.PickValueInArray(kFormats);
  const bool bits24 = provider.ConsumeBool();
  if (bits24) expected.bitsPerRawSample = 24;
  if (provider.ConsumeBool()) expected.bitRateKbps = provider.ConsumeIntegralInRange(0, 9999999);

  std::string line = std::string(provider.ConsumeIntegralInRange(0, 4), ' ') + "Stream #" +
                     provider.PickValueInArray(kNumbers) + ": Audio: " + expected.codec +
                     provider.PickValueInArray(kTags) + ", " + std::to_string(expected.sampleRate) +
                     " Hz, " + expected.channelLayout + ", " + expected.sampleFormat +
                     (bits24 ? " (24 bit)" : "");
  if (expected.bitRateKbps) {
    line += ", " + std::to_string(*expected.bitRateKbps) + " kb/s";
    if (provider.ConsumeBool()) line += " (default)";
  }
  Require(veq::ReadAudioStreamLine(line) == expected, "a stream line reads back");
  // The same line in a probe output, cut anywhere, still gives this one stream.
  const std::string output = "Input #0, wav, from 'a.wav':\n  Duration: 00:01:00.00\n" + line +
                             (provider.ConsumeBool() ? "\r\n" : "");
  const veq::ProbeFacts facts = veq::ReadProbe(output);
  Require(facts.audioStreams.size() == 1 && facts.audioStreams.front() == expected &&
              facts.duration == "60",
          "a probe output with the line reads its stream");
  CheckChunks(output, {provider.ConsumeIntegralInRange<std::size_t>(0, output.size())}, facts);
  // As the input's line of a render's ffmpeg: read while it is indented, as the input's lines are.
  const bool indented = line.front() == ' ';
  Require(veq::ReadInputAudioCodecs(output) ==
              (indented ? std::vector<std::string>{expected.codec} : std::vector<std::string>{}),
          "an input's indented stream line gives its codec");
}

// The input's codecs a render's ffmpeg names: only with an "Input #0," line, and only of the
// audio stream lines the whole output holds.
void CheckInputCodecs(std::string_view output, const veq::ProbeFacts& whole) {
  bool inputLine = false;
  for (std::string_view rest = output; !rest.empty();) {
    const std::size_t end = rest.find_first_of("\r\n");
    inputLine = inputLine || rest.substr(0, end).rfind("Input #0,", 0) == 0;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  const std::optional<std::vector<std::string>> codecs = veq::ReadInputAudioCodecs(output);
  Require(codecs.has_value() == inputLine, "input codecs come with an input's first line");
  if (!codecs) return;
  Require(codecs->size() <= whole.audioStreams.size(), "input codecs are of audio stream lines");
  for (const std::string& codec : *codecs) {
    Require(std::any_of(whole.audioStreams.begin(), whole.audioStreams.end(),
                        [&](const veq::AudioStreamFacts& stream) { return stream.codec == codec; }),
            "an input codec is an audio stream line's");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view output(reinterpret_cast<const char*>(data), size);
  const veq::ProbeFacts whole = veq::ReadProbe(output);
  Require(whole.ended, "a whole output has ended");
  const LineFacts lines = ReadLines(output, true);
  Require(whole.duration == lines.duration, "the first Duration: line gives the duration");
  Require(whole.audioStreams == lines.audioStreams, "every audio stream line is read, in order");
  Require(whole.pictures == lines.pictures, "every attached picture's line is read, in order");
  for (const veq::AudioStreamFacts& stream : whole.audioStreams) CheckStream(stream);
  for (const veq::PictureStreamFacts& picture : whole.pictures) {
    Require(picture.stream.find_first_of(" [(") == std::string::npos,
            "a picture's stream number is what -map takes");
  }
  Require(!whole.durationSeconds || (*whole.durationSeconds >= 0 && whole.duration),
          "an exact duration comes with the duration's line");

  // Where the runner's reads cut the output comes from the end of the input.
  FuzzedDataProvider provider(data, size);
  std::vector<std::size_t> cuts(provider.ConsumeIntegralInRange(0, 16));
  for (std::size_t& cut : cuts) cut = provider.ConsumeIntegralInRange<std::size_t>(0, size);
  CheckChunks(output, cuts, whole);
  CheckInputCodecs(output, whole);
  CheckStreamLineReadsBack(provider);
  return 0;
}
