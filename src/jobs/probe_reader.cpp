#include "jobs/probe_reader.h"

#include <cctype>
#include <charconv>

#include "jobs/output_readers.h"

namespace veq {

namespace {

// The leading decimal digits of a text, read as a number when there are one to seven.
std::optional<int> LeadingNumber(std::string_view text, std::size_t& digits) {
  digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
    ++digits;
  }
  if (digits == 0 || digits > 7) return std::nullopt;
  int value = 0;
  std::from_chars(text.data(), text.data() + digits, value);
  return value;
}

// "44100 Hz" gives 44100; anything else nothing.
std::optional<int> RateField(std::string_view field) {
  std::size_t digits = 0;
  const std::optional<int> number = LeadingNumber(field, digits);
  if (!number || field.substr(digits) != " Hz") return std::nullopt;
  return number;
}

// "128 kb/s", also with a note after it ("128 kb/s (default)"), gives 128.
std::optional<int> BitRateField(std::string_view field) {
  std::size_t digits = 0;
  const std::optional<int> number = LeadingNumber(field, digits);
  const std::string_view rest = field.substr(digits);
  if (!number || rest.substr(0, 5) != " kb/s" || (rest.size() > 5 && rest[5] != ' ')) {
    return std::nullopt;
  }
  return number;
}

// "s32 (24 bit)" gives 24; a format without the note nothing.
std::optional<int> RawBitsNote(std::string_view field) {
  const std::size_t open = field.find(" (");
  if (open == std::string_view::npos) return std::nullopt;
  const std::string_view note = field.substr(open + 2);
  std::size_t digits = 0;
  const std::optional<int> bits = LeadingNumber(note, digits);
  if (!bits || note.substr(digits) != " bit)") return std::nullopt;
  return bits;
}

std::string_view FirstWord(std::string_view text) {
  return text.substr(0, text.find(' '));
}

// The stream's details split at the commas outside parentheses, each without its leading
// blanks: "pcm_s16le ([1][0][0][0] / 0x0001)", "44100 Hz", "stereo", "s16", "1411 kb/s".
std::vector<std::string_view> DetailFields(std::string_view details) {
  std::vector<std::string_view> fields;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= details.size(); ++i) {
    const char c = i < details.size() ? details[i] : ',';
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (c != ',' || (depth > 0 && i < details.size())) continue;
    std::string_view field = details.substr(start, i - start);
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    fields.push_back(field);
    start = i + 1;
  }
  return fields;
}

// A stream line taken apart: "  Stream #0:1[0x2](eng): Video: mjpeg ..." has the number
// "0:1[0x2](eng)", the kind "Video" and the details "mjpeg ...".
struct StreamLine {
  std::string_view number;
  std::string_view kind;
  std::string_view details;
};

std::optional<StreamLine> SplitStreamLine(std::string_view line) {
  constexpr std::string_view kStream = "Stream #";
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  if (line.substr(0, kStream.size()) != kStream) return std::nullopt;
  // The stream's number ("0:0", "0:0(eng)", "0:1[0x1c0]") holds no blank, nor does the kind.
  const std::size_t numberEnd = line.find(": ");
  if (numberEnd == std::string_view::npos) return std::nullopt;
  const std::size_t kindEnd = line.find(": ", numberEnd + 2);
  if (kindEnd == std::string_view::npos) return std::nullopt;
  StreamLine parts;
  parts.number = line.substr(kStream.size(), numberEnd - kStream.size());
  parts.kind = line.substr(numberEnd + 2, kindEnd - numberEnd - 2);
  parts.details = line.substr(kindEnd + 2);
  if (parts.number.find(' ') != std::string_view::npos ||
      parts.kind.find(' ') != std::string_view::npos) {
    return std::nullopt;
  }
  return parts;
}

// "00:00:03.03" gives 3.03; hours of any number of digits, minutes and seconds of two, and
// the fraction of any number of digits. Nothing for any other text.
std::optional<double> ClockSeconds(std::string_view text) {
  std::size_t digits = 0;
  const std::optional<int> hours = LeadingNumber(text, digits);
  if (!hours || text.substr(digits, 1) != ":") return std::nullopt;
  text.remove_prefix(digits + 1);
  const std::optional<int> minutes = LeadingNumber(text, digits);
  if (!minutes || digits != 2 || *minutes > 59 || text.substr(digits, 1) != ":") {
    return std::nullopt;
  }
  text.remove_prefix(digits + 1);
  const std::optional<int> seconds = LeadingNumber(text, digits);
  if (!seconds || digits != 2 || *seconds > 59) return std::nullopt;
  text.remove_prefix(digits);
  double fraction = 0;
  if (!text.empty() && text.front() == '.') {
    double scale = 0.1;
    for (text.remove_prefix(1); !text.empty() && std::isdigit(static_cast<unsigned char>(text[0]));
         text.remove_prefix(1), scale /= 10) {
      fraction += (text[0] - '0') * scale;
    }
  }
  if (!text.empty()) return std::nullopt;
  return *hours * 3600.0 + *minutes * 60.0 + *seconds + fraction;
}

}  // namespace

std::optional<AudioStreamFacts> ReadAudioStreamLine(std::string_view line) {
  const std::optional<StreamLine> parts = SplitStreamLine(line);
  if (!parts || parts->kind != "Audio") return std::nullopt;
  const std::vector<std::string_view> fields = DetailFields(parts->details);
  AudioStreamFacts stream;
  stream.codec = std::string(FirstWord(fields.front()));
  for (std::size_t i = 1; i < fields.size(); ++i) {
    if (const std::optional<int> rate = RateField(fields[i]); rate && stream.sampleRate == 0) {
      stream.sampleRate = *rate;
      // The channel layout and the sample format follow the rate, in this order.
      if (i + 1 < fields.size()) stream.channelLayout = std::string(fields[i + 1]);
      if (i + 2 < fields.size()) {
        stream.sampleFormat = std::string(FirstWord(fields[i + 2]));
        stream.bitsPerRawSample = RawBitsNote(fields[i + 2]);
      }
    } else if (const std::optional<int> kbps = BitRateField(fields[i])) {
      stream.bitRateKbps = kbps;
    }
  }
  return stream;
}

std::optional<PictureStreamFacts> ReadPictureStreamLine(std::string_view line) {
  const std::optional<StreamLine> parts = SplitStreamLine(line);
  if (!parts || parts->kind != "Video" ||
      parts->details.find("(attached pic)") == std::string_view::npos) {
    return std::nullopt;
  }
  PictureStreamFacts picture;
  // The language and the container's own id are no part of the number -map takes.
  picture.stream = std::string(parts->number.substr(0, parts->number.find_first_of("[(")));
  picture.codec = std::string(FirstWord(DetailFields(parts->details).front()));
  return picture;
}

std::optional<std::vector<std::string>> ReadInputAudioCodecs(std::string_view output) {
  bool inInput = false;
  std::optional<std::vector<std::string>> codecs;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = output.size();
    const std::string_view line = output.substr(start, end - start);
    start = end + 1;
    if (!inInput) {
      inInput = line.rfind("Input #0,", 0) == 0;
      if (inInput) codecs.emplace();
      continue;
    }
    // The input's lines are indented; the first line that is not ends them.
    if (line.empty()) continue;
    if (line.front() != ' ') break;
    if (const std::optional<AudioStreamFacts> stream = ReadAudioStreamLine(line)) {
      codecs->push_back(stream->codec);
    }
  }
  return codecs;
}

void ProbeReader::Receive(std::string_view chunk) {
  if (facts_.ended) return;
  facts_.ended = chunk.empty();
  text_ += chunk;
  // Only the line not yet ended is kept: every whole line is read once and let go.
  std::size_t start = 0;
  while (start < text_.size()) {
    std::size_t end = text_.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      if (!facts_.ended) break;
      end = text_.size();
    }
    const std::string_view line = std::string_view(text_).substr(start, end - start);
    if (!facts_.duration && line.find("Duration:") != std::string_view::npos) {
      facts_.duration = ReadDuration(line);
      constexpr std::string_view kDuration = "Duration: ";
      if (const std::size_t at = line.find(kDuration); at != std::string_view::npos) {
        const std::string_view time = line.substr(at + kDuration.size());
        facts_.durationSeconds = ClockSeconds(time.substr(0, time.find(',')));
      }
      constexpr std::string_view kBitRate = "bitrate: ";
      if (const std::size_t at = line.find(kBitRate); at != std::string_view::npos) {
        facts_.bitRateKbps = BitRateField(line.substr(at + kBitRate.size()));
      }
    }
    if (std::optional<AudioStreamFacts> stream = ReadAudioStreamLine(line)) {
      facts_.audioStreams.push_back(std::move(*stream));
    }
    if (std::optional<PictureStreamFacts> picture = ReadPictureStreamLine(line)) {
      facts_.pictures.push_back(std::move(*picture));
    }
    if (line.find("Estimating duration from bitrate") != std::string_view::npos) {
      facts_.durationEstimated = true;
    }
    start = end + 1;
  }
  text_.erase(0, std::min(start, text_.size()));
}

ProbeFacts ReadProbe(std::string_view output) {
  ProbeReader reader;
  reader.Receive(output);
  reader.Receive({});
  return reader.Facts();
}

}  // namespace veq
