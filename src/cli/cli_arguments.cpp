#include "cli/cli_arguments.h"

#include <algorithm>
#include <charconv>

namespace veq {

namespace {

// A whole decimal number within the limits, digits only.
std::optional<int> ReadWholeNumber(std::string_view text, int lowest, int highest) {
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < lowest || value > highest) return std::nullopt;
  return value;
}

bool LooksLikeOption(std::string_view argument) {
  return argument.size() > 1 && argument.front() == '-';
}

CliParse Refuse(std::string reason) {
  return CliParse{std::nullopt, std::move(reason)};
}

// Walks the arguments after the action and its preset number.
class Reader {
 public:
  explicit Reader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  bool Done() const { return next_ >= arguments_.size(); }
  const std::string& Peek() const { return arguments_[next_]; }
  const std::string& Take() { return arguments_[next_++]; }
  // The value after an option; nothing when it is missing or is itself an option.
  std::optional<std::string> TakeValue() {
    if (Done() || arguments_[next_].rfind("--", 0) == 0) return std::nullopt;
    return Take();
  }

 private:
  const std::vector<std::string>& arguments_;
  std::size_t next_ = 0;
};

std::optional<CliAction> HelpOrVersion(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") return CliAction::Help;
    if (argument == "--version" || argument == "-v") return CliAction::Version;
  }
  return std::nullopt;
}

// --rate R, where the action takes it; false with the refusal in `refusal` when it is wrong.
bool TakeRate(Reader& reader, bool& rateGiven, CliRequest& request, std::string& refusal) {
  if (rateGiven) {
    refusal = "--rate given twice";
    return false;
  }
  rateGiven = true;
  const std::optional<std::string> value = reader.TakeValue();
  if (!value) {
    refusal = "--rate needs a sample rate in Hz";
    return false;
  }
  const std::optional<int> rate = ReadWholeNumber(*value, kLowestRate, kHighestRate);
  if (!rate) {
    refusal = "the sample rate must be a whole number of Hz from " + std::to_string(kLowestRate) +
              " to " + std::to_string(kHighestRate) + ", not '" + *value + "'";
    return false;
  }
  request.sampleRate = *rate;
  return true;
}

CliParse RefuseArgument(const std::string& argument, const std::string& action) {
  if (LooksLikeOption(argument)) {
    return Refuse("unknown option '" + argument + "' for " + action);
  }
  return Refuse("unexpected argument '" + argument + "' for " + action);
}

CliParse ParseResponse(Reader& reader, CliRequest request) {
  bool rateGiven = false;
  while (!reader.Done()) {
    const std::string argument = reader.Take();
    if (argument != "--rate") return RefuseArgument(argument, "--response");
    std::string refusal;
    if (!TakeRate(reader, rateGiven, request, refusal)) return Refuse(refusal);
  }
  return CliParse{request, {}};
}

// --import FILE --into N [--rate R]
CliParse ParseImport(Reader& reader, CliRequest request) {
  const std::optional<std::string> file = reader.TakeValue();
  if (!file || file->empty()) return Refuse("--import needs the file of a curve");
  request.targetFile = *file;
  bool intoGiven = false;
  bool rateGiven = false;
  while (!reader.Done()) {
    const std::string argument = reader.Take();
    std::string refusal;
    if (argument == "--rate") {
      if (!TakeRate(reader, rateGiven, request, refusal)) return Refuse(refusal);
    } else if (argument == "--into") {
      if (intoGiven) return Refuse("--into given twice");
      intoGiven = true;
      const std::optional<std::string> number = reader.TakeValue();
      if (!number) return Refuse("--into needs a preset number from 1 to 6");
      const std::optional<int> preset = ReadWholeNumber(*number, 1, 6);
      if (!preset) return Refuse("the preset number must be 1 to 6, not '" + *number + "'");
      request.preset = *preset;
    } else {
      return RefuseArgument(argument, "--import");
    }
  }
  if (!intoGiven) return Refuse("--import needs --into N, the preset to save the fit in");
  return CliParse{request, {}};
}

// --export N --format F [--rate R] [--out FILE [--overwrite]]
CliParse ParseExport(Reader& reader, CliRequest request) {
  bool formatGiven = false;
  bool rateGiven = false;
  bool outGiven = false;
  while (!reader.Done()) {
    const std::string argument = reader.Take();
    std::string refusal;
    if (argument == "--rate") {
      if (!TakeRate(reader, rateGiven, request, refusal)) return Refuse(refusal);
    } else if (argument == "--format") {
      if (formatGiven) return Refuse("--format given twice");
      formatGiven = true;
      const std::optional<std::string> name = reader.TakeValue();
      const std::optional<ExportFormat> format =
          name ? ReadExportFormat(*name) : std::optional<ExportFormat>();
      if (!format) {
        return Refuse("--format needs apo, graphiceq or easyeffects" +
                      (name ? ", not '" + *name + "'" : std::string()));
      }
      request.format = *format;
    } else if (argument == "--out") {
      if (outGiven) return Refuse("--out given twice");
      outGiven = true;
      const std::optional<std::string> value = reader.TakeValue();
      if (!value || value->empty()) return Refuse("--out needs a file name");
      request.outFile = *value;
    } else if (argument == "--overwrite") {
      request.overwrite = true;
    } else {
      return RefuseArgument(argument, "--export");
    }
  }
  if (!formatGiven) return Refuse("--export needs --format apo, graphiceq or easyeffects");
  if (request.overwrite && !outGiven) return Refuse("--overwrite goes with --out FILE");
  return CliParse{request, {}};
}

// --render N|--import FILE SOURCE... --out FOLDER [--ext EXT] [--overwrite|--skip-existing]
// [--jobs J] [--fail-on-clip] [--json] [--rate R (with --import)] [-- SOURCE...]
CliParse ParseRender(Reader& reader, CliRequest request) {
  bool outGiven = false;
  bool extGiven = false;
  bool jobsGiven = false;
  bool rateGiven = false;
  bool onlySources = false;
  while (!reader.Done()) {
    const std::string argument = reader.Take();
    if (onlySources || !LooksLikeOption(argument)) {
      request.sources.push_back(argument);
    } else if (argument == "--") {
      onlySources = true;
    } else if (argument == "--overwrite") {
      request.overwrite = true;
    } else if (argument == "--fail-on-clip") {
      request.failOnClip = true;
    } else if (argument == "--skip-existing") {
      request.skipExisting = true;
    } else if (argument == "--json") {
      request.json = true;
    } else if (argument == "--rate" && !request.targetFile.empty()) {
      std::string refusal;
      if (!TakeRate(reader, rateGiven, request, refusal)) return Refuse(refusal);
    } else if (argument == "--jobs") {
      if (jobsGiven) return Refuse("--jobs given twice");
      jobsGiven = true;
      const std::optional<std::string> value = reader.TakeValue();
      if (!value) return Refuse("--jobs needs the number of sources to render at once");
      const std::optional<int> jobs = ReadWholeNumber(*value, 1, kMostJobs);
      if (!jobs) {
        return Refuse("--jobs must be a whole number from 1 to " + std::to_string(kMostJobs) +
                      ", not '" + *value + "'");
      }
      request.jobs = *jobs;
    } else if (argument == "--out") {
      if (outGiven) return Refuse("--out given twice");
      outGiven = true;
      const std::optional<std::string> value = reader.TakeValue();
      if (!value || value->empty()) return Refuse("--out needs a folder");
      request.outFolder = *value;
    } else if (argument == "--ext") {
      if (extGiven) return Refuse("--ext given twice");
      extGiven = true;
      std::optional<std::string> value = reader.TakeValue();
      if (value && !value->empty() && value->front() == '.') value->erase(0, 1);
      if (!value || value->empty()) return Refuse("--ext needs an extension such as wav or .flac");
      if (value->find('/') != std::string::npos) {
        return Refuse("the extension '" + *value + "' holds a '/'");
      }
      request.extension = *value;
    } else {
      return Refuse("unknown option '" + argument + "' for --render");
    }
  }
  if (request.sources.empty()) return Refuse("--render needs at least one source file");
  if (!outGiven) return Refuse("--render needs --out FOLDER");
  // One would replace what the other keeps.
  if (request.overwrite && request.skipExisting) {
    return Refuse("--overwrite and --skip-existing cannot go together");
  }
  return CliParse{request, {}};
}

}  // namespace

bool IsCliOption(std::string_view firstArgument) {
  return firstArgument == "--help" || firstArgument == "-h" || firstArgument == "--version" ||
         firstArgument == "-v" || firstArgument == "--response" || firstArgument == "--render" ||
         firstArgument == "--import" || firstArgument == "--export";
}

CliParse ParseCliArguments(const std::vector<std::string>& arguments) {
  CliRequest request;
  if (const std::optional<CliAction> action = HelpOrVersion(arguments)) {
    request.action = *action;
    return CliParse{request, {}};
  }
  if (arguments.empty() || !IsCliOption(arguments.front())) {
    return Refuse("unknown option '" + (arguments.empty() ? std::string() : arguments.front()) +
                  "'");
  }
  Reader reader(arguments);
  const std::string action = reader.Take();
  if (action == "--import") {
    request.action = CliAction::Import;
    return ParseImport(reader, request);
  }
  request.action = action == "--response" ? CliAction::Response
                   : action == "--export" ? CliAction::Export
                                          : CliAction::Render;
  // A render may take the fit of a curve in place of a preset.
  if (request.action == CliAction::Render && !reader.Done() && reader.Peek() == "--import") {
    reader.Take();
    const std::optional<std::string> file = reader.TakeValue();
    if (!file || file->empty()) return Refuse("--import needs the file of a curve");
    request.targetFile = *file;
    return ParseRender(reader, request);
  }
  const std::optional<std::string> number = reader.TakeValue();
  if (!number) {
    return Refuse(action + " needs a preset number from 1 to 6" +
                  (request.action == CliAction::Render ? " or --import FILE" : ""));
  }
  const std::optional<int> preset = ReadWholeNumber(*number, 1, 6);
  if (!preset) return Refuse("the preset number must be 1 to 6, not '" + *number + "'");
  request.preset = *preset;
  switch (request.action) {
    case CliAction::Response:
      return ParseResponse(reader, request);
    case CliAction::Export:
      return ParseExport(reader, request);
    default:
      return ParseRender(reader, request);
  }
}

}  // namespace veq
