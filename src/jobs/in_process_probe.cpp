#include "jobs/in_process_probe.h"

#include <pthread.h>
#include <signal.h>

#include <cstdint>
#include <limits>
#include <string_view>
#include <system_error>
#include <vector>

#include "jobs/ffmpeg_libraries.h"

namespace veq {

namespace {

// The reader takes numbers of one to seven digits.
constexpr std::int64_t kLargestNumber = 9'999'999;

// The duration as ffprobe shows it and the reader reads it: rounded to the hundredth of a second,
// in whole seconds; empty text for none ("N/A") and for one the reader cannot take as a time of
// day (a day or more, or less than nothing).
std::string DurationText(std::int64_t duration) {
  if (duration == AV_NOPTS_VALUE) return {};
  if (duration <= std::numeric_limits<std::int64_t>::max() - 5000) duration += 5000;
  const std::int64_t seconds = duration / AV_TIME_BASE;
  if (seconds < 0 || seconds >= 24 * 3600) return {};
  return std::to_string(seconds);
}

// The same duration to the hundredth of a second, as ffprobe shows it ("00:00:03.03" is 3.03)
// and the reader reads it; nothing for none and for less than nothing.
std::optional<double> DurationSeconds(std::int64_t duration) {
  if (duration == AV_NOPTS_VALUE) return std::nullopt;
  if (duration <= std::numeric_limits<std::int64_t>::max() - 5000) duration += 5000;
  if (duration < 0) return std::nullopt;
  const std::int64_t whole = duration / AV_TIME_BASE;
  const std::int64_t hundredths = 100 * (duration % AV_TIME_BASE) / AV_TIME_BASE;
  const std::int64_t hours = whole / 3600;
  if (hours > kLargestNumber) return std::nullopt;
  // The reader adds the digits after the point one by one.
  double fraction = 0;
  double scale = 0.1;
  fraction += static_cast<int>(hundredths / 10) * scale;
  scale /= 10;
  fraction += static_cast<int>(hundredths % 10) * scale;
  return static_cast<int>(hours) * 3600.0 + static_cast<int>(whole / 60 % 60) * 60.0 +
         static_cast<int>(whole % 60) + fraction;
}

// A bit rate as ffprobe shows it, in whole kb/s; nothing when it shows none (a rate of 0).
std::optional<int> Kbps(std::int64_t bitsPerSecond) {
  if (bitsPerSecond == 0) return std::nullopt;
  const std::int64_t kbps = bitsPerSecond / 1000;
  if (kbps < 0 || kbps > kLargestNumber) return std::nullopt;
  return static_cast<int>(kbps);
}

// The bit rate of an audio stream as ffprobe works it out: from the rate, the channels and the
// codec's bits per sample where the codec has a fixed number of them (PCM), else the stream's.
std::int64_t StreamBitRate(const FfmpegFunctions& av, const AVCodecParameters& stream) {
  const int bits = av.bitsPerCodedSample(stream.codec_id);
  if (bits == 0) return stream.bit_rate;
  const std::int64_t perSample =
      static_cast<std::int64_t>(stream.sample_rate) * stream.ch_layout.nb_channels;
  if (perSample > std::numeric_limits<std::int64_t>::max() / bits) return 0;
  return perSample * bits;
}

AudioStreamFacts StreamFacts(const FfmpegFunctions& av, const AVCodecParameters& stream) {
  AudioStreamFacts facts;
  facts.codec = av.codecName(stream.codec_id);
  facts.bitRateKbps = Kbps(StreamBitRate(av, stream));
  // ffprobe's stream line gives the channel layout and the sample format after the rate, and only
  // there are they read.
  if (stream.sample_rate <= 0 || stream.sample_rate > kLargestNumber) return facts;
  facts.sampleRate = stream.sample_rate;
  // The layout's name ("stereo", "5.1(side)"), or the channel count when the source names no
  // layout ("2 channels": a WAV without a channel mask).
  char layout[512];
  if (av.describeLayout(&stream.ch_layout, layout, sizeof layout) >= 0) {
    facts.channelLayout = layout;
  }
  const auto format = static_cast<AVSampleFormat>(stream.format);
  const char* formatName = format == AV_SAMPLE_FMT_NONE ? nullptr : av.sampleFormatName(format);
  if (formatName == nullptr) return facts;
  facts.sampleFormat = formatName;
  // ffprobe adds the bits the samples hold when the format's samples are wider ("s32 (24 bit)").
  const int rawBits = stream.bits_per_raw_sample;
  if (rawBits > 0 && rawBits <= kLargestNumber && rawBits != av.bytesPerSample(format) * 8) {
    facts.bitsPerRawSample = rawBits;
  }
  return facts;
}

// The streams in the order ffprobe lists them: those of each program first, in the programs'
// order (a stream of two programs twice), then the streams of no program.
std::vector<unsigned> ListedStreams(const AVFormatContext& context) {
  std::vector<unsigned> listed;
  std::vector<bool> inProgram(context.nb_streams, false);
  for (unsigned p = 0; p < context.nb_programs; ++p) {
    const AVProgram& program = *context.programs[p];
    for (unsigned k = 0; k < program.nb_stream_indexes; ++k) {
      const unsigned index = program.stream_index[k];
      listed.push_back(index);
      if (index < context.nb_streams) inProgram[index] = true;
    }
  }
  for (unsigned i = 0; i < context.nb_streams; ++i) {
    if (!inProgram[i]) listed.push_back(i);
  }
  return listed;
}

// What the header-only reading reads of the samples: the first packet of a WAV file.
constexpr const char* kHeaderProbeSize = "4096";

// A WAV file of linear PCM audio alone, whose header tells all the probe gives but whether the
// samples are a compressed stream in disguise.
bool HeaderTellsAll(const FfmpegFunctions& av, const AVFormatContext& context) {
  if (context.iformat == nullptr || std::string_view(context.iformat->name) != "wav" ||
      context.nb_streams == 0) {
    return false;
  }
  for (unsigned i = 0; i < context.nb_streams; ++i) {
    const AVCodecParameters& stream = *context.streams[i]->codecpar;
    if (stream.codec_type != AVMEDIA_TYPE_AUDIO ||
        std::string_view(av.codecName(stream.codec_id)).rfind("pcm_", 0) != 0) {
      return false;
    }
  }
  return true;
}

// Closes the opened source on every way out.
class OpenedSource {
 public:
  OpenedSource(const FfmpegFunctions& av, AVFormatContext* context) : av_(av), context_(context) {}
  ~OpenedSource() { av_.closeInput(&context_); }
  OpenedSource(const OpenedSource&) = delete;
  OpenedSource& operator=(const OpenedSource&) = delete;
  AVFormatContext* get() const { return context_; }

 private:
  const FfmpegFunctions& av_;
  AVFormatContext* context_;
};

}  // namespace

std::optional<ProbeFacts> ProbeInProcess(const std::string& source, const std::string& inputFormat,
                                         ProbeReach reach) {
  const FfmpegFunctions* libraries = FfmpegLibraries();
  if (libraries == nullptr) return std::nullopt;
  const FfmpegFunctions& av = *libraries;
  ProbeFacts facts;
  facts.ended = true;
  // ffprobe warns when it had to estimate the duration from the bit rate, as for a file whose
  // header promises more than it holds.
  const FfmpegLogListener listener([&facts](std::string_view message) {
    if (message.find("Estimating duration from bitrate") != std::string_view::npos) {
      facts.durationEstimated = true;
    }
  });

  // ffprobe refuses a format it does not know, and reads nothing.
  const AVInputFormat* format = nullptr;
  if (!inputFormat.empty() && (format = av.findInputFormat(inputFormat.c_str())) == nullptr) {
    return facts;
  }
  // ffprobe opens the source with every program of an MPEG transport stream looked for.
  const auto open = [&](bool headerOnly) {
    AVDictionary* options = nullptr;
    av.setOption(&options, "scan_all_pmts", "1", AV_DICT_DONT_OVERWRITE);
    if (headerOnly) av.setOption(&options, "probesize", kHeaderProbeSize, 0);
    AVFormatContext* context = nullptr;
    const int opened = av.openInput(&context, source.c_str(), format, &options);
    av.freeOptions(&options);
    return opened < 0 ? nullptr : context;
  };
  AVFormatContext* context = nullptr;
  if (reach == ProbeReach::kHeaderWhereItTells && (context = open(true)) != nullptr) {
    facts.codecsFromHeader = HeaderTellsAll(av, *context);
    // Any other source is opened again to be read whole.
    if (!facts.codecsFromHeader) av.closeInput(&context);
  }
  if (context == nullptr && (context = open(false)) == nullptr) return facts;
  const OpenedSource opening(av, context);
  if (av.findStreamInfo(context, nullptr) < 0) {
    // What the header alone could not give, the whole may.
    if (facts.codecsFromHeader) return ProbeInProcess(source, inputFormat, ProbeReach::kWhole);
    // ffprobe says nothing more of a source whose streams it cannot read than the error.
    return facts;
  }

  facts.duration = DurationText(context->duration);
  facts.durationSeconds = DurationSeconds(context->duration);
  facts.bitRateKbps = Kbps(context->bit_rate);
  for (const unsigned index : ListedStreams(*context)) {
    if (index >= context->nb_streams) continue;
    const AVStream& stream = *context->streams[index];
    const AVCodecParameters& parameters = *stream.codecpar;
    if (parameters.codec_type == AVMEDIA_TYPE_AUDIO) {
      facts.audioStreams.push_back(StreamFacts(av, parameters));
    } else if (parameters.codec_type == AVMEDIA_TYPE_VIDEO &&
               (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) {
      facts.pictures.push_back({"0:" + std::to_string(index), av.codecName(parameters.codec_id)});
    }
  }
  return facts;
}

ProbeLibrariesPreload::ProbeLibrariesPreload() {
  // The loading thread takes no signal: they stay for the threads that wait for them.
  sigset_t allSignals;
  sigset_t saved;
  sigfillset(&allSignals);
  pthread_sigmask(SIG_SETMASK, &allSignals, &saved);
  try {
    loading_ = std::thread([] { FfmpegLibraries(); });
  } catch (const std::system_error&) {
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

ProbeLibrariesPreload::~ProbeLibrariesPreload() {
  if (loading_.joinable()) loading_.join();
}

}  // namespace veq
