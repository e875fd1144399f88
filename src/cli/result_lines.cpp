#include "cli/result_lines.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "jobs/output_peak.h"

namespace veq {

namespace {

using Json = nlohmann::ordered_json;

const char* StatusName(SourceStatus status) {
  switch (status) {
    case SourceStatus::kDone:
      return "done";
    case SourceStatus::kSkipped:
      return "skipped";
    case SourceStatus::kRefused:
      return "refused";
    case SourceStatus::kFailed:
      break;
    case SourceStatus::kInterrupted:
      return "interrupted";
  }
  return "failed";
}

// Whether the text is whole UTF-8, as the JSON library judges it.
bool IsUtf8(const std::string& text) {
  try {
    (void)Json(text).dump();
    return true;
  } catch (const Json::type_error&) {
    return false;
  }
}

std::string Hex(const std::string& bytes) {
  constexpr const char* kDigits = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xf];
  }
  return hex;
}

// A name under `key`, and when it is not UTF-8 its bytes under key + "_hex".
void PutName(Json& object, const std::string& key, const std::string& name) {
  object[key] = name;
  if (!IsUtf8(name)) object[key + "_hex"] = Hex(name);
}

// A number to `places` decimals, or null when there is none (or it is no finite number, as
// the peak of digital silence).
Json Rounded(std::optional<double> value, int places) {
  if (!value || !std::isfinite(*value)) return nullptr;
  const double scale = std::pow(10.0, places);
  return std::round(*value * scale) / scale;
}

}  // namespace

std::string ResultLine(const SourceResult& result) {
  switch (result.status) {
    case SourceStatus::kDone:
      break;
    case SourceStatus::kSkipped:
      return "skipped: " + result.output + " " + result.reason;
    case SourceStatus::kRefused:
    case SourceStatus::kFailed:
    case SourceStatus::kInterrupted:
      return "failed: " + result.source + ": " + result.reason;
  }
  std::vector<std::string> notes;
  if (result.peakDb) notes.push_back(DescribePeak(*result.peakDb));
  notes.insert(notes.end(), result.notes.begin(), result.notes.end());
  if (!result.leftOutNote.empty()) notes.push_back(result.leftOutNote);
  std::string line = "done: " + result.output;
  for (std::size_t i = 0; i < notes.size(); ++i) line += (i == 0 ? " (" : "; ") + notes[i];
  if (!notes.empty()) line += ")";
  return line;
}

std::string ResultJson(const SourceResult& result) {
  Json object;
  PutName(object, "source", result.source);
  if (result.output.empty()) {
    object["output"] = nullptr;
  } else {
    PutName(object, "output", result.output);
  }
  object["status"] = StatusName(result.status);
  object["reason"] = result.status == SourceStatus::kDone ? Json(nullptr) : Json(result.reason);
  object["peak_dbfs"] = Rounded(result.peakDb, 2);
  object["clipped"] = result.clipped;
  object["peak"] = result.peakDb ? Json(DescribePeak(*result.peakDb)) : Json(nullptr);
  object["notes"] = result.notes;
  object["left_out"] = result.leftOut;
  object["sample_rate"] = result.sampleRate > 0 ? Json(result.sampleRate) : Json(nullptr);
  object["rendered_seconds"] = Rounded(result.renderedSeconds, 3);
  object["source_seconds"] = Rounded(result.announcedSeconds, 2);
  object["line"] = ResultLine(result);
  // A reason or a line may quote a name that is not UTF-8: the name's own field has its bytes.
  return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace veq
