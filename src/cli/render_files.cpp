#include "cli/render_files.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "cli/interrupt_watch.h"
#include "core/left_out_filters.h"
#include "core/response_model.h"
#include "jobs/dos_outputs.h"
#include "jobs/output_readers.h"
#include "jobs/probe_reader.h"
#include "jobs/render_job.h"
#include "jobs/short_path.h"
#include "jobs/staged_output.h"
#include "jobs/tool_lines.h"

namespace veq {

namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::string line;
  bool rendered = false;
  bool interrupted = false;
};

Outcome Failed(const std::string& source, const std::string& reason) {
  return {"failed: " + source + ": " + reason};
}

// The output's file name: the source's, with the extension replaced when one is given.
std::string OutputName(const fs::path& source, const std::string& extension) {
  if (extension.empty()) return source.filename().string();
  return source.stem().string() + "." + extension;
}

// What the probe says of a source; nothing is known when ffprobe could not start.
ProbeFacts ProbeSource(const std::string& programFolder, const std::string& source) {
  ProbeReader reader;
  DOSOutputs runner;
  runner.SubscribeReceiveOutputs(std::make_shared<const DOSOutputs::ReceiveOutputsHandler>(
      [&reader](const std::string& chunk) { reader.Receive(chunk); }));
  const ToolLine line = ProbeLine(programFolder, source);
  runner.CommandLine(line.text, line.items);
  runner.ExecuteCommand();
  return reader.Facts();
}

// The whole seconds of the probe's duration; nothing when unknown or zero.
std::optional<int> DurationSeconds(const ProbeFacts& probed) {
  if (!probed.duration || probed.duration->empty()) return std::nullopt;
  const int seconds = std::stoi(*probed.duration);
  return seconds > 0 ? std::optional<int>(seconds) : std::nullopt;
}

// Feeds the tool's "time" reports to the progress line. The tool ends each report with a
// carriage return; reports are read whole, so one split between two reads still counts.
class ProgressFeed {
 public:
  ProgressFeed(ProgressLine& progress, std::string name, std::optional<int> duration)
      : progress_(progress), name_(std::move(name)), duration_(duration) {}

  void Receive(const std::string& chunk) {
    pending_ += chunk;
    std::size_t start = 0;
    for (std::size_t end; (end = pending_.find_first_of("\r\n", start)) != std::string::npos;
         start = end + 1) {
      const std::optional<std::string> time =
          ReadTimeReport(std::string_view(pending_).substr(start, end - start));
      if (!time) continue;
      if (const std::optional<int> seconds = ParseTimeOfDay(*time)) {
        progress_.Show(name_, duration_, *seconds);
      }
    }
    pending_.erase(0, start);
  }

 private:
  ProgressLine& progress_;
  const std::string name_;
  const std::optional<int> duration_;
  std::string pending_;
};

// Why the output could not be staged, in the words of the final line.
std::string OutputProblem(const StagedOutput::Problem& problem, const std::string& shown,
                          const std::string& outFolder) {
  switch (problem.refusal) {
    case StagedOutput::Refusal::kNotAFile:
      return shown + " is not a regular file";
    case StagedOutput::Refusal::kReadOnly:
      return shown + " is read-only";
    case StagedOutput::Refusal::kNameTooLong:
      return shown + ": file name too long";
    case StagedOutput::Refusal::kCannotCreate:
      break;
  }
  return "cannot write in " + outFolder + ": " + problem.reason;
}

class SourceRenderer {
 public:
  SourceRenderer(const CliRequest& request, const EqualizerState& state,
                 const std::string& programFolder, ProgressLine& progress)
      : request_(request),
        state_(state),
        programFolder_(programFolder),
        progress_(progress),
        folder_(fs::absolute(request.outFolder)) {
    for (const std::string& source : request.sources) {
      const std::string path = GetShortPath(source);
      if (!path.empty()) sourcePaths_.push_back(path);
    }
  }

  Outcome Render(const std::string& source) {
    const std::string sourcePath = GetShortPath(source);
    if (sourcePath.empty()) return Failed(source, "no such file");
    // A pipe or a device would hold the probe up for ever, and a folder is no sound.
    std::error_code error;
    const fs::file_type type = fs::status(sourcePath, error).type();
    if (type == fs::file_type::directory) return Failed(source, "is a folder");
    if (type != fs::file_type::regular) return Failed(source, "not a regular file");

    const std::string name = OutputName(sourcePath, request_.extension);
    const std::string shown = (fs::path(request_.outFolder) / name).string();
    const std::string outputPath = (folder_ / name).string();
    for (const std::string& path : sourcePaths_) {
      if (IsSameFile(outputPath, path)) return Failed(source, shown + " is a source file");
    }
    for (const std::string& path : written_) {
      if (IsSameFile(outputPath, path)) {
        return Failed(source, shown + " was just written from another source");
      }
    }
    const Outcome skipped{"skipped: " + shown + " exists (use --overwrite)"};
    // Only a name that is there is skipped (not one too long to be looked up).
    const fs::file_type taken = fs::symlink_status(outputPath, error).type();
    if (!request_.overwrite && taken != fs::file_type::none && taken != fs::file_type::not_found) {
      return skipped;
    }

    const ProbeFacts probed = ProbeSource(programFolder_, sourcePath);
    if (Interrupted()) return Interruption(source);
    // A probe that ran to its end and listed no audio stream: a picture, a video, a text.
    if (probed.ended && probed.audioStreams.empty()) return Failed(source, "no audio stream");
    const int rate =
        JudgedSampleRate(probed.audioStreams.empty() ? 0 : probed.audioStreams.front().sampleRate);

    StagedOutput::Problem problem;
    std::optional<StagedOutput> staged = StagedOutput::Create(outputPath, problem);
    if (!staged) return Failed(source, OutputProblem(problem, shown, request_.outFolder));

    ProgressFeed feed(progress_, source, DurationSeconds(probed));
    DOSOutputs runner;
    runner.SubscribeReceiveOutputs(std::make_shared<const DOSOutputs::ReceiveOutputsHandler>(
        [&feed](const std::string& chunk) { feed.Receive(chunk); }));
    const ToolLine line = RenderLine(programFolder_, sourcePath, state_.MasterGain, state_.EqString,
                                     rate, staged->Path());
    runner.CommandLine(line.text, line.items);
    runner.ExecuteCommand();
    if (Interrupted()) return Interruption(source);

    if (!RenderSucceeded(runner.ExitStatus(), staged->Path())) {
      if (!runner.ExitStatus() && runner.Outputs().empty()) {
        return Failed(source, "ffmpeg could not be started from " + line.items.front());
      }
      const std::string last =
          WithOutputName(LastOutputLine(runner.Outputs()), staged->Path(), shown);
      return Failed(source, last.empty() ? "ffmpeg wrote no output" : last);
    }
    std::string reason;
    switch (staged->MoveToOutput(request_.overwrite, reason)) {
      case StagedOutput::Move::kDone:
        written_.push_back(outputPath);
        return {"done: " + shown + LeftOutSuffix(rate), true};
      case StagedOutput::Move::kOutputExists:
        return skipped;
      case StagedOutput::Move::kFailed:
        break;
    }
    return Failed(source, "cannot store " + shown + ": " + reason);
  }

 private:
  // " (8K band left out at 16000Hz)" after the name of an output the tool rendered without
  // the filters that would have spoilt it.
  std::string LeftOutSuffix(int rate) const {
    const std::string note = LeftOutNote(ModelEqString(state_.EqString, state_.MasterGain), rate);
    return note.empty() ? note : " (" + note + ")";
  }

  static Outcome Interruption(const std::string& source) {
    Outcome outcome = Failed(source, "interrupted");
    outcome.interrupted = true;
    return outcome;
  }

  const CliRequest& request_;
  const EqualizerState& state_;
  const std::string& programFolder_;
  ProgressLine& progress_;
  const fs::path folder_;
  std::vector<std::string> sourcePaths_;
  std::vector<std::string> written_;
};

}  // namespace

int RenderSources(const CliRequest& request, const EqualizerState& state,
                  const std::string& programFolder, std::ostream& out, ProgressLine& progress) {
  SourceRenderer renderer(request, state, programFolder, progress);
  bool everyRendered = true;
  for (const std::string& source : request.sources) {
    if (Interrupted()) return kInterruptedStatus;
    const Outcome outcome = renderer.Render(source);
    progress.Clear();
    out << outcome.line << std::endl;
    if (outcome.interrupted) return kInterruptedStatus;
    everyRendered = everyRendered && outcome.rendered;
  }
  return everyRendered ? 0 : 1;
}

}  // namespace veq
