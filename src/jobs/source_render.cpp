#include "jobs/source_render.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "core/left_out_filters.h"
#include "core/response_model.h"
#include "jobs/in_process_probe.h"
#include "jobs/output_peak.h"
#include "jobs/output_plan.h"
#include "jobs/tool_lines.h"

namespace veq {

void PrepareProbe(DOSOutputs& runner, const std::string& programFolder, const SourceFile& source) {
  const ToolLine line = ProbeLine(programFolder, source.ToolPath(), source.InputFormat());
  runner.CommandLine(line.text, line.items, {source.Descriptor()});
}

ProbeFacts ProbeSource(const std::string& programFolder, const SourceFile& source,
                       const std::function<bool()>& stopWanted, ProbeReach reach) {
  if (std::optional<ProbeFacts> facts =
          ProbeInProcess(source.ToolPath(), source.InputFormat(), reach)) {
    return *facts;
  }
  ProbeReader reader;
  DOSOutputs runner;
  bool stopped = false;
  runner.SubscribeReceiveOutputs(
      std::make_shared<const DOSOutputs::ReceiveOutputsHandler>([&](const std::string& chunk) {
        reader.Receive(chunk);
        if (stopped || !stopWanted || !stopWanted()) return;
        stopped = true;
        runner.Stop();
      }));
  PrepareProbe(runner, programFolder, source);
  runner.ExecuteCommand();
  return reader.Facts();
}

SourceRender::SourceRender(SourceFile source, std::string sourcePath, std::string sourceName,
                           ProbeFacts probe, int sampleRate, StagedOutput staged,
                           std::string outputName)
    : source_(std::move(source)),
      sourcePath_(std::move(sourcePath)),
      sourceName_(std::move(sourceName)),
      probe_(std::move(probe)),
      sampleRate_(JudgedSampleRate(sampleRate)),
      staged_(std::move(staged)),
      outputName_(std::move(outputName)) {}

void SourceRender::Prepare(DOSOutputs& runner, const std::string& programFolder, double masterGain,
                           const std::optional<EqChain>& chain) {
  // The output holds the source's first audio stream, in the source's format where it can.
  const OutputPlan output = PlanOutput(probe_, sourcePath_, staged_.FilePath());
  lacks_ = output.notes;
  std::vector<std::string> options = output.options;
  const std::vector<std::string> format = staged_.FormatOptions();
  options.insert(options.end(), format.begin(), format.end());
  const ToolLine line = RenderLine(programFolder, source_.ToolPath(), masterGain, chain,
                                   sampleRate_, options, staged_.Path(), source_.InputFormat());
  program_ = line.items.front();
  leftOut_ = LeftOutNote(BuiltChainModel(chain, masterGain), sampleRate_);
  runner.CommandLine(line.text, line.items, {source_.Descriptor(), staged_.Descriptor()});
  runner.ExitWait(kRenderExitWait);
}

RenderOutcome SourceRender::Finish(const DOSOutputs& runner, bool stopped, bool replace) {
  RenderOutcome outcome;
  outcome.names.output = outputName_;
  outcome.sampleRate = sampleRate_;
  const std::optional<int> status = runner.ExitStatus();
  // The tool names the files it was handed by descriptor; the user knows them by their names.
  const std::string outputs =
      WithOutputName(WithOutputName(runner.Outputs(), staged_.Path(), outputName_),
                     source_.ToolPath(), sourceName_);
  outcome.lastLine = LastOutputLine(outputs);
  outcome.reason = RenderFailureReason(status, outputs);
  if (!status && outputs.empty()) {
    outcome.refusal = RenderRefusal::kNotStarted;
    outcome.names.program = program_;
    const int error = runner.StartError();
    if (error != 0 && error != ENOENT)
      outcome.names.detail = std::string(": ") + std::strerror(error);
    return outcome;
  }
  // A failed or stopped render leaves only its staged file, which goes with this render; the
  // output's name holds what it held before.
  if (stopped || !RenderSucceeded(status, staged_.Path())) return outcome;
  // A header without a frame of sound after it: the file would hold no audio.
  if (RenderedNoAudio(outputs)) {
    outcome.refusal = RenderRefusal::kNoAudio;
    return outcome;
  }
  std::string error;
  switch (staged_.MoveToOutput(replace, error)) {
    case StagedOutput::Move::kDone:
      outcome.written = true;
      outcome.peak = ReadOutputPeak(outputs);
      outcome.samples = ReadMeasuredSamples(outputs);
      outcome.shortBy = ShortRender(outputs, probe_);
      outcome.lacks = lacks_;
      outcome.leftOut = leftOut_;
      return outcome;
    case StagedOutput::Move::kOutputExists:
      outcome.refusal = RenderRefusal::kOutputTaken;
      return outcome;
    case StagedOutput::Move::kFailed:
      break;
  }
  outcome.refusal = RenderRefusal::kNotStored;
  outcome.names.detail = error;
  return outcome;
}

}  // namespace veq
