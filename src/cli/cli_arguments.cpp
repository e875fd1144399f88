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

CliParse ParseResponse(Reader& reader, CliRequest request) {
  bool rateGiven = false;
  while (!reader.Done()) {
    const std::string argument = reader.Take();
    if (argument != "--rate") {
      if (LooksLikeOption(argument))
        return Refuse("unknown option '" + argument + "' for --response");
      return Refuse("unexpected argument '" + argument + "' for --response");
    }
    if (rateGiven) return Refuse("--rate given twice");
    rateGiven = true;
    const std::optional<std::string> value = reader.TakeValue();
    if (!value) return Refuse("--rate needs a sample rate in Hz");
    const std::optional<int> rate = ReadWholeNumber(*value, kLowestRate, kHighestRate);
    if (!rate) {
      return Refuse("the sample rate must be a whole number of Hz from " +
                    std::to_string(kLowestRate) + " to " + std::to_string(kHighestRate) +
                    ", not '" + *value + "'");
    }
    request.sampleRate = *rate;
  }
  return CliParse{request, {}};
}

CliParse ParseRender(Reader& reader, CliRequest request) {
  bool outGiven = false;
  bool extGiven = false;
  bool jobsGiven = false;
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
  return CliParse{request, {}};
}

}  // namespace

bool IsCliOption(std::string_view firstArgument) {
  return firstArgument == "--help" || firstArgument == "-h" || firstArgument == "--version" ||
         firstArgument == "-v" || firstArgument == "--response" || firstArgument == "--render";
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
  request.action = action == "--response" ? CliAction::Response : CliAction::Render;
  const std::optional<std::string> number = reader.TakeValue();
  if (!number) return Refuse(action + " needs a preset number from 1 to 6");
  const std::optional<int> preset = ReadWholeNumber(*number, 1, 6);
  if (!preset) return Refuse("the preset number must be 1 to 6, not '" + *number + "'");
  request.preset = *preset;
  return request.action == CliAction::Response ? ParseResponse(reader, request)
                                               : ParseRender(reader, request);
}

}  // namespace veq
