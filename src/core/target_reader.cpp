#include "core/target_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace veq {

namespace {

constexpr std::size_t kShownLineLength = 80;
// Beyond these no equalizer's curve goes; they keep every response finite.
constexpr double kMostGainDb = 100;
constexpr double kHighestHz = 1e6;
constexpr double kMostQ = 1000;
constexpr double kMostOctaves = 100;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Refuses the line being read; thrown inside the reader only and caught by ReadTarget.
struct LineRefused {
  std::string reason;
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool Is(std::string_view token, std::string_view keyword) {
  return Upper(token) == keyword;
}

std::vector<std::string_view> Tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  while (true) {
    text = Trim(text);
    if (text.empty()) return tokens;
    const auto end = std::find_if(text.begin(), text.end(), IsBlank);
    const auto length = static_cast<std::size_t>(end - text.begin());
    tokens.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
}

// A decimal number: an optional sign, digits, and one '.' or ',' with more digits; no
// exponent, no blanks. Nothing for anything else.
std::optional<double> ReadNumber(std::string_view text) {
  std::string plain(text);
  std::size_t start = 0;
  if (!plain.empty() && (plain[0] == '+' || plain[0] == '-')) start = 1;
  bool digits = false;
  bool separator = false;
  for (std::size_t i = start; i < plain.size(); ++i) {
    if (plain[i] >= '0' && plain[i] <= '9') {
      digits = true;
    } else if ((plain[i] == '.' || plain[i] == ',') && !separator) {
      separator = true;
      plain[i] = '.';
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  double value = 0;
  const char* first = plain.data() + (plain[0] == '+' ? 1 : 0);
  const auto [end, error] = std::from_chars(first, plain.data() + plain.size(), value);
  if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

double Number(std::string_view token, std::string_view what) {
  const std::optional<double> value = ReadNumber(token);
  if (!value)
    throw LineRefused{std::string(what) + " '" + std::string(token) + "' is not a number"};
  return *value;
}

double Gain(std::string_view token) {
  const double gain = Number(token, "the gain");
  if (std::fabs(gain) > kMostGainDb) {
    throw LineRefused{"the gain " + std::string(token) + " dB is beyond +/-100 dB"};
  }
  return gain;
}

// The cookbook's Q of a shelf with slope S (1 is the steepest slope without a bump).
double ShelfQ(double gainDb, double slope) {
  const double a = std::pow(10.0, gainDb / 40);
  return 1 / std::sqrt((a + 1 / a) * (1 / slope - 1) + 2);
}

double ReadPreamp(std::string_view rest) {
  const std::vector<std::string_view> tokens = Tokens(rest);
  if (tokens.empty()) throw LineRefused{"Preamp needs a gain in dB"};
  const double gain = Gain(tokens[0]);
  if (tokens.size() > 2 || (tokens.size() == 2 && !Is(tokens[1], "DB"))) {
    throw LineRefused{"unexpected '" + std::string(tokens.back()) + "' after the gain"};
  }
  return gain;
}

std::vector<GraphicEqPoint> ReadGraphicEq(std::string_view rest) {
  std::vector<GraphicEqPoint> points;
  while (true) {
    const std::size_t semicolon = rest.find(';');
    const std::string_view piece = Trim(rest.substr(0, semicolon));
    if (!piece.empty()) {
      const std::vector<std::string_view> tokens = Tokens(piece);
      if (tokens.size() != 2) {
        throw LineRefused{"the point '" + std::string(piece) +
                          "' is not a frequency and a gain separated by a blank"};
      }
      const GraphicEqPoint point{Number(tokens[0], "the frequency"), Gain(tokens[1])};
      if (point.hz <= 0 || point.hz > kHighestHz) {
        throw LineRefused{"the frequency " + std::string(tokens[0]) +
                          " Hz is not above 0 Hz and up to 1 MHz"};
      }
      if (!points.empty() && point.hz <= points.back().hz) {
        throw LineRefused{"the frequencies must rise: " + std::string(tokens[0]) +
                          " Hz follows a higher or equal one"};
      }
      points.push_back(point);
    }
    if (semicolon == std::string_view::npos) break;
    rest.remove_prefix(semicolon + 1);
  }
  if (points.empty()) throw LineRefused{"GraphicEQ holds no points"};
  return points;
}

// The kinds of filter an equalizer configuration may hold that do not shape a target here.
std::optional<std::string_view> OtherKind(std::string_view kind) {
  static constexpr std::pair<std::string_view, std::string_view> kKinds[] = {
      {"LP", "a low-pass"},   {"LPQ", "a low-pass"}, {"HP", "a high-pass"},
      {"HPQ", "a high-pass"}, {"BP", "a band-pass"}, {"NO", "a notch"},
      {"AP", "an all-pass"},  {"IIR", "a biquad"},   {"NONE", "no filter"},
  };
  for (const auto& [name, description] : kKinds) {
    if (Upper(kind) == name) return description;
  }
  return std::nullopt;
}

// The filter of a line, or nothing when the line is skipped (`skipped` says why).
std::optional<TargetFilter> ReadFilter(std::string_view name, std::string_view rest,
                                       std::string& skipped) {
  const std::vector<std::string_view> tokens = Tokens(rest);
  if (tokens.empty() || !(Is(tokens[0], "ON") || Is(tokens[0], "OFF"))) {
    throw LineRefused{"a filter line goes on with ON or OFF"};
  }
  if (Is(tokens[0], "OFF")) {
    skipped = std::string(name) + " is OFF";
    return std::nullopt;
  }
  if (tokens.size() < 2) throw LineRefused{"the filter has no type"};
  const std::string kind = Upper(tokens[1]);
  if (const auto other = OtherKind(kind)) {
    skipped = std::string(name) + " is " + kind + " (" + std::string(*other) +
              "): only peaking and shelving filters are read";
    return std::nullopt;
  }
  TargetFilter filter;
  bool corner = false;
  double cornerSlope = 1;  // 12 dB per octave
  if (kind == "PK" || kind == "PEQ") {
    filter.shape = TargetFilterShape::Peaking;
  } else if (kind == "LSC" || kind == "HSC" || kind == "LS" || kind == "HS") {
    filter.shape = kind[0] == 'L' ? TargetFilterShape::LowShelf : TargetFilterShape::HighShelf;
    corner = kind.size() == 2;
  } else {
    throw LineRefused{"unknown filter type '" + std::string(tokens[1]) + "'"};
  }

  std::optional<double> fc, gain, q, bw;
  std::size_t i = 2;
  if (corner && i < tokens.size() && (Is(tokens[i], "6DB") || Is(tokens[i], "12DB"))) {
    cornerSlope = Is(tokens[i], "6DB") ? 0.5 : 1;
    ++i;
  }
  auto take = [&](std::optional<double>& field, std::string_view key, std::string_view what,
                  std::string_view unit) {
    if (field) throw LineRefused{std::string(key) + " is given twice"};
    if (++i >= tokens.size()) throw LineRefused{std::string(key) + " has no value"};
    field = Number(tokens[i++], what);
    if (!unit.empty() && i < tokens.size() && Is(tokens[i], unit)) ++i;
  };
  while (i < tokens.size()) {
    const std::string_view token = tokens[i];
    if (Is(token, "FC")) {
      take(fc, "Fc", "the frequency", "HZ");
    } else if (Is(token, "GAIN")) {
      take(gain, "Gain", "the gain", "DB");
    } else if (Is(token, "Q")) {
      take(q, "Q", "the Q", {});
    } else if (Is(token, "BW")) {
      if (i + 1 >= tokens.size() || !Is(tokens[i + 1], "OCT")) {
        throw LineRefused{"BW is read in octaves, as BW Oct 1.5"};
      }
      ++i;
      take(bw, "BW Oct", "the bandwidth", {});
    } else {
      throw LineRefused{"unexpected '" + std::string(token) + "'"};
    }
  }

  if (!fc) throw LineRefused{"the filter has no Fc"};
  if (*fc <= 0 || *fc > kHighestHz) {
    throw LineRefused{"the frequency must be above 0 Hz and up to 1 MHz"};
  }
  if (!gain) throw LineRefused{"the filter has no Gain"};
  if (std::fabs(*gain) > kMostGainDb) throw LineRefused{"the gain is beyond +/-100 dB"};
  if (q && bw) throw LineRefused{"Q and BW Oct are both given"};
  if (q && (*q <= 0 || *q > kMostQ)) throw LineRefused{"Q must be above 0 and up to 1000"};
  if (bw && (*bw <= 0 || *bw > kMostOctaves)) {
    throw LineRefused{"BW Oct must be above 0 and up to 100"};
  }
  filter.gainDb = *gain;
  filter.centreHz = *fc;
  if (filter.shape == TargetFilterShape::Peaking) {
    if (!q && !bw) throw LineRefused{"a peaking filter needs Q or BW Oct"};
    filter.q = q.value_or(0);
    filter.bandwidthOctaves = bw.value_or(0);
    return filter;
  }
  if (bw) throw LineRefused{"a shelf takes Q, not BW Oct"};
  filter.q = q.value_or(ShelfQ(*gain, cornerSlope));
  if (corner) {
    // The corner lies this far inside the shelf from its mid-gain point.
    const double shift = std::pow(10.0, std::fabs(*gain) / (cornerSlope == 1 ? 80 : 40));
    filter.centreHz = filter.shape == TargetFilterShape::LowShelf ? *fc * shift : *fc / shift;
  }
  return filter;
}

// "Filter", "Filter 3", "filter12": the command of a filter line.
bool IsFilterCommand(std::string_view command) {
  if (command.size() < 6 || !Is(command.substr(0, 6), "FILTER")) return false;
  const std::string_view number = Trim(command.substr(6));
  return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string DescribeRefusal(const TargetRefusal& refusal) {
  if (refusal.line == 0) return refusal.reason;
  std::string shown = refusal.text.substr(0, kShownLineLength);
  if (refusal.text.size() > kShownLineLength) shown += "...";
  return "line " + std::to_string(refusal.line) + " (" + shown + "): " + refusal.reason;
}

TargetRead ReadTarget(std::string_view text) {
  TargetRead read;
  TargetCurve target;
  bool shaped = false;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    // CR LF, LF or a lone CR end a line.
    if (text.starts_with("\r\n")) {
      text.remove_prefix(2);
    } else if (!text.empty()) {
      text.remove_prefix(1);
    }
    ++number;
    const std::string_view content = Trim(line);
    if (content.empty() || content.front() == '#') continue;
    try {
      const std::size_t colon = content.find(':');
      if (colon == std::string_view::npos) {
        throw LineRefused{"not a Preamp, Filter or GraphicEQ line"};
      }
      const std::string_view command = Trim(content.substr(0, colon));
      const std::string_view rest = content.substr(colon + 1);
      if (Is(command, "PREAMP")) {
        target.preampDb += ReadPreamp(rest);
      } else if (Is(command, "GRAPHICEQ")) {
        target.graphicEqs.push_back(ReadGraphicEq(rest));
        shaped = true;
      } else if (IsFilterCommand(command)) {
        std::string skipped;
        if (const std::optional<TargetFilter> filter = ReadFilter(command, rest, skipped)) {
          target.filters.push_back(*filter);
          shaped = true;
        } else {
          read.skipped.push_back("line " + std::to_string(number) + ": " + skipped);
        }
      } else {
        throw LineRefused{"'" + std::string(command) +
                          ":' is not a Preamp, Filter or GraphicEQ line"};
      }
    } catch (const LineRefused& refused) {
      read.refusal = TargetRefusal{number, std::string(content), refused.reason};
      return read;
    }
  }
  if (!shaped) {
    read.refusal = TargetRefusal{0, {}, "no filter and no GraphicEQ curve to fit"};
    return read;
  }
  read.target = std::move(target);
  return read;
}

}  // namespace veq
