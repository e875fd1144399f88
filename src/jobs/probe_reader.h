#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veq {

// One audio stream as ffprobe's stream line describes it:
//   Stream #0:0: Audio: pcm_s24le ([1][0][0][0] / 0x0001), 44100 Hz, 5.1, s32 (24 bit), 6350 kb/s
struct AudioStreamFacts {
  std::string codec;               // "pcm_s24le", "mp3", "aac"
  int sampleRate = 0;              // Hz; 0 when the line shows none
  std::string channelLayout;       // "stereo", "mono", "5.1(side)", "2 channels"
  std::string sampleFormat;        // "s16", "fltp", "s32" (without a "(24 bit)" note)
  std::optional<int> bitRateKbps;  // when the line shows one
  // The bits the format's samples really hold, when the line says ("s32 (24 bit)" gives 24).
  std::optional<int> bitsPerRawSample;

  bool operator==(const AudioStreamFacts&) const = default;
};

// An attached picture (cover art) as its stream line describes it:
//   Stream #0:1: Video: mjpeg (Baseline), yuvj444p(pc), 300x300 [SAR 1:1 DAR 1:1], 90k tbn
//   (attached pic)
struct PictureStreamFacts {
  std::string stream;  // "0:1": the file's number and the stream's, as ffmpeg's -map takes them
  std::string codec;   // "mjpeg", "png"

  bool operator==(const PictureStreamFacts&) const = default;
};

// What the probe has said about a source so far.
struct ProbeFacts {
  // The duration as ReadDuration reads it (whole seconds as digits, empty text for "N/A"),
  // once its line has arrived.
  std::optional<std::string> duration;
  // The same duration to the hundredth of a second the line gives ("00:00:03.03" is 3.03).
  std::optional<double> durationSeconds;
  // The probe said it estimated the duration from the bit rate (a stream without a frame
  // count in its header), so the file announces no duration of its own.
  bool durationEstimated = false;
  // The whole file's bit rate from the duration's line ("bitrate: 111 kb/s"), when it has one.
  std::optional<int> bitRateKbps;
  // The audio streams of the complete stream lines, in their order.
  std::vector<AudioStreamFacts> audioStreams;
  // The attached pictures among the video streams, in their order.
  std::vector<PictureStreamFacts> pictures;
  // The probe's output has ended, so the list above is the whole list.
  bool ended = false;
  // The codecs are the ones the file's header names, as the probe looked no further; a reading
  // of the content (the render's own) is to confirm them (ProbeReach::kHeaderWhereItTells).
  bool codecsFromHeader = false;

  bool operator==(const ProbeFacts&) const = default;
};

// Reads ffprobe's output as it arrives, one runner chunk after another; the empty chunk that
// ends every run ends the output. A line cut between two chunks is read once it is whole.
class ProbeReader {
 public:
  void Receive(std::string_view chunk);
  const ProbeFacts& Facts() const { return facts_; }

 private:
  std::string text_;
  std::size_t linesRead_ = 0;  // the stream lines before this offset have been read
  ProbeFacts facts_;
};

// The facts of a whole probe output (as if received in one chunk and ended).
ProbeFacts ReadProbe(std::string_view output);

// The audio stream a stream line describes; nothing for another kind of line.
std::optional<AudioStreamFacts> ReadAudioStreamLine(std::string_view line);

// The attached picture a stream line describes; nothing for another kind of line (a video
// that is no attached picture included).
std::optional<PictureStreamFacts> ReadPictureStreamLine(std::string_view line);

// The codecs of the audio streams that ffmpeg's own output says it reads from its first input,
// in their order, from the "Input #0" lines it prints before it starts ("Stream #0:0: Audio:
// mp3 ([1][0][0][0] / 0x0001), ..."); nothing when the output holds no such lines (ffmpeg did
// not get as far as opening the input).
std::optional<std::vector<std::string>> ReadInputAudioCodecs(std::string_view output);

}  // namespace veq
