#include "cli/render_files.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "cli/batch_progress.h"
#include "cli/batch_runner.h"
#include "cli/interrupt_watch.h"
#include "cli/probe_ahead.h"
#include "jobs/descriptor_limit.h"
#include "jobs/dos_outputs.h"
#include "jobs/output_peak.h"
#include "jobs/output_readers.h"
#include "jobs/probe_reader.h"
#include "jobs/render_refusal.h"
#include "jobs/short_path.h"
#include "jobs/source_file.h"
#include "jobs/source_render.h"
#include "jobs/staged_output.h"
#include "jobs/time_report_reader.h"

namespace veq {

namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::string line;
  bool rendered = false;
  bool clipped = false;
  bool interrupted = false;
};

Outcome Failed(const std::string& source, const std::string& reason) {
  return {"failed: " + source + ": " + reason};
}

Outcome Failed(const std::string& source, RenderRefusal refusal, const RefusalNames& names = {}) {
  return Failed(source, RefusalText(refusal, RefusalWording::kCommandLine, names));
}

Outcome Interruption(const std::string& source) {
  Outcome outcome = Failed(source, "interrupted");
  outcome.interrupted = true;
  return outcome;
}

// The output's file name: the source's, with the extension replaced when one is given.
std::string OutputName(const fs::path& source, const std::string& extension) {
  if (extension.empty()) return source.filename().string();
  return source.stem().string() + "." + extension;
}

// Stops a run of the runner, once, as soon as its child writes after an interruption: a child
// started just after the signal was handled would otherwise run to its end.
class InterruptStop {
 public:
  explicit InterruptStop(DOSOutputs& runner) : runner_(runner) {}
  void Check() {
    if (stopped_ || !Interrupted()) return;
    stopped_ = true;
    runner_.Stop();
  }

 private:
  DOSOutputs& runner_;
  bool stopped_ = false;
};

// What the probe says of a source: what was found ahead of its turn, else what the probe
// finds now.
ProbeFacts Probe(const std::string& programFolder, const SourceFile& source,
                 std::optional<ProbeFacts> foundAhead) {
  if (foundAhead) return *foundAhead;
  return ProbeSource(programFolder, source, [] { return Interrupted(); });
}

// The whole seconds of the probe's duration; nothing when unknown or zero.
std::optional<int> DurationSeconds(const ProbeFacts& probed) {
  if (!probed.duration || probed.duration->empty()) return std::nullopt;
  const int seconds = std::stoi(*probed.duration);
  return seconds > 0 ? std::optional<int>(seconds) : std::nullopt;
}

// Feeds the tool's "time" reports to the batch's progress, read as the output grows, so a
// report split between two reads still counts.
class ProgressFeed {
 public:
  ProgressFeed(BatchProgress& progress, std::size_t index) : progress_(progress), index_(index) {}

  void Receive(const std::string& chunk) {
    const std::optional<std::string> report = reports_.Read(chunk);
    if (!report) return;
    const std::optional<std::string> time = ReadTimeReport(*report);
    if (!time) return;
    if (const std::optional<int> seconds = ParseTimeOfDay(*time)) {
      progress_.Reached(index_, *seconds);
    }
  }

 private:
  BatchProgress& progress_;
  const std::size_t index_;
  TimeReportReader reports_;
};

// One source of the batch, as far as it is known before anything runs: its path and its
// output's, or the outcome that needs no tool.
struct Plan {
  std::string source;      // as given
  std::string sourcePath;  // the path the tools get
  std::string shown;       // the output as the user names it: the --out folder and the name
  std::string outputPath;  // the output's absolute path
  std::optional<Outcome> outcome;
};

// Renders the sources of one request. Render runs on several threads at once, for sources
// with different outputs.
class SourceRenderer {
 public:
  SourceRenderer(const CliRequest& request, const EqualizerState& state,
                 const std::string& programFolder, BatchProgress& progress)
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

  Plan PlanFor(const std::string& source) const {
    Plan plan;
    plan.source = source;
    plan.sourcePath = GetShortPath(source);
    if (plan.sourcePath.empty()) {
      plan.outcome = Failed(source, RenderRefusal::kSourceMissing);
      return plan;
    }
    // A pipe or a device would hold the probe up for ever, and a folder is no sound.
    std::error_code error;
    const fs::file_type type = fs::status(plan.sourcePath, error).type();
    if (type != fs::file_type::regular) {
      plan.outcome =
          Failed(source, type == fs::file_type::directory ? RenderRefusal::kSourceFolder
                                                          : RenderRefusal::kSourceNotAFile);
      return plan;
    }
    // An empty file holds no sound, whatever its name says.
    if (IsEmptyFile(plan.sourcePath)) {
      plan.outcome = Failed(source, RenderRefusal::kNoAudio);
      return plan;
    }
    // ffmpeg chooses the output's format by its extension, which the source's name gives.
    if (request_.extension.empty() && fs::path(plan.sourcePath).extension().empty()) {
      plan.outcome = Failed(source, RenderRefusal::kNoExtension);
      return plan;
    }
    const std::string name = OutputName(plan.sourcePath, request_.extension);
    plan.shown = (fs::path(request_.outFolder) / name).string();
    plan.outputPath = (folder_ / name).string();
    for (const std::string& path : sourcePaths_) {
      if (IsSameFile(plan.outputPath, path)) {
        plan.outcome = Failed(source, RenderRefusal::kOutputIsSource, {plan.shown, {}, {}, {}});
        return plan;
      }
    }
    return plan;
  }

  Outcome Render(std::size_t index, const Plan& plan, ProbeAhead& ahead) {
    if (plan.outcome) return *plan.outcome;
    const std::string& source = plan.source;
    const std::string& shown = plan.shown;
    const std::string& outputPath = plan.outputPath;
    if (WasJustWritten(outputPath)) {
      return Failed(source, shown + " was just written from another source");
    }
    const RefusalNames names{shown, request_.outFolder, {}, {}};
    const Outcome skipped{"skipped: " + RefusalText(RenderRefusal::kOutputTaken,
                                                    RefusalWording::kCommandLine, names)};
    // Only a name that is there is skipped (not one too long to be looked up).
    std::error_code error;
    const fs::file_type taken = fs::symlink_status(outputPath, error).type();
    if (!request_.overwrite && taken != fs::file_type::none && taken != fs::file_type::not_found) {
      return skipped;
    }

    // The tools read the file checked here, whatever the name holds by the time they run.
    RenderRefusal refusal;
    std::string detail;
    std::optional<SourceFile> opened = OpenSourceToRender(plan.sourcePath, refusal, detail);
    if (!opened) return Failed(source, refusal, {{}, {}, {}, detail});
    const ProbeFacts probed = Probe(programFolder_, *opened, ahead.Take(index, *opened));
    if (Interrupted()) return Interruption(source);
    if (ProbedNoAudioStream(probed)) return Failed(source, RenderRefusal::kNoAudioStream);

    StagedOutput::Problem problem;
    std::optional<StagedOutput> staged = StagedOutput::Create(outputPath, problem);
    if (!staged) {
      return Failed(source, RefusalFor(problem.refusal),
                    {shown, request_.outFolder, {}, problem.reason});
    }

    progress_.Started(index, DurationSeconds(probed));
    ProgressFeed feed(progress_, index);
    DOSOutputs runner;
    InterruptStop stop(runner);
    runner.SubscribeReceiveOutputs(std::make_shared<const DOSOutputs::ReceiveOutputsHandler>(
        [&feed, &stop](const std::string& chunk) {
          feed.Receive(chunk);
          stop.Check();
        }));
    const int rate = probed.audioStreams.empty() ? 0 : probed.audioStreams.front().sampleRate;
    SourceRender render(std::move(*opened), plan.sourcePath, source, probed, rate,
                        std::move(*staged), shown);
    render.Prepare(runner, programFolder_, state_.MasterGain, state_.EqString);
    runner.ExecuteCommand();
    if (Interrupted()) return Interruption(source);

    const RenderOutcome outcome = render.Finish(runner, false, request_.overwrite);
    if (outcome.written) {
      NoteWritten(outputPath);
      return Done(shown, outcome);
    }
    if (outcome.refusal == RenderRefusal::kOutputTaken) return skipped;
    if (outcome.refusal) return Failed(source, *outcome.refusal, outcome.names);
    return Failed(source, outcome.reason);
  }

 private:
  // "done: OUT (peak -0.4 dBFS)", with what the output lacks of the source after the peak (how
  // much of it was rendered, the streams left out) and then the filters left out at the
  // source's rate: "done: OUT (peak -0.4 dBFS; cover picture left out; 8K band left out at
  // 16000Hz)". Without a measured peak only the notes, if any, stand in the brackets.
  static Outcome Done(const std::string& shown, const RenderOutcome& rendered) {
    Outcome outcome{"done: " + shown, true};
    std::vector<std::string> notes;
    if (rendered.peak) {
      notes.push_back(DescribePeak(*rendered.peak));
      outcome.clipped = PeakClips(*rendered.peak);
    }
    if (rendered.shortBy) notes.push_back(DescribeShortRender(*rendered.shortBy));
    notes.insert(notes.end(), rendered.lacks.begin(), rendered.lacks.end());
    if (!rendered.leftOut.empty()) notes.push_back(rendered.leftOut);
    for (std::size_t i = 0; i < notes.size(); ++i) {
      outcome.line += (i == 0 ? " (" : "; ") + notes[i];
    }
    if (!notes.empty()) outcome.line += ")";
    return outcome;
  }

  bool WasJustWritten(const std::string& outputPath) {
    std::lock_guard lock(writtenMutex_);
    for (const std::string& path : written_) {
      if (IsSameFile(outputPath, path)) return true;
    }
    return false;
  }

  void NoteWritten(const std::string& outputPath) {
    std::lock_guard lock(writtenMutex_);
    written_.push_back(outputPath);
  }

  const CliRequest& request_;
  const EqualizerState& state_;
  const std::string& programFolder_;
  BatchProgress& progress_;
  const fs::path folder_;
  std::vector<std::string> sourcePaths_;
  std::mutex writtenMutex_;
  std::vector<std::string> written_;
};

}  // namespace

int RenderSources(const CliRequest& request, const EqualizerState& state,
                  const std::string& programFolder, ResultOutput& out, ProgressLine& progress) {
  BatchProgress batch(progress, request.sources);
  SourceRenderer renderer(request, state, programFolder, batch);
  const std::size_t count = request.sources.size();
  std::vector<Plan> plans;
  plans.reserve(count);
  for (const std::string& source : request.sources) plans.push_back(renderer.PlanFor(source));

  // Sources with one output name take their turns in their order, so the first one written
  // keeps the name and the later ones find it written, as one after the other would.
  BatchTasks tasks;
  tasks.count = count;
  tasks.after.resize(count);
  std::map<std::string, std::size_t> lastWithOutput;
  for (std::size_t i = 0; i < count; ++i) {
    if (plans[i].outcome) continue;
    const auto [earlier, first] = lastWithOutput.try_emplace(plans[i].outputPath, i);
    if (!first) {
      tasks.after[i] = earlier->second;
      earlier->second = i;
    }
  }

  // No more renders at once than the descriptors allow: the others wait their turn.
  const int wanted = request.jobs > 0 ? request.jobs : ProcessorCount();
  const int renders = std::min(wanted, RendersTheDescriptorsAllow());
  // The later sources are probed while the first ones render.
  std::vector<std::string> probed(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!plans[i].outcome) probed[i] = plans[i].sourcePath;
  }
  ProbeAhead ahead(std::move(probed), static_cast<std::size_t>(renders));

  std::vector<Outcome> outcomes(count);
  std::vector<bool> ran(count, false);
  tasks.stopped = [] { return Interrupted(); };
  tasks.run = [&](std::size_t i) {
    outcomes[i] = renderer.Render(i, plans[i], ahead);
    batch.Ended(i);
  };
  tasks.ended = [&](std::size_t i) {
    ran[i] = true;
    batch.Print(out, outcomes[i].line);
  };
  RunBatch(tasks, renders);
  batch.Finish();

  bool everyRendered = true;
  bool anyClipped = false;
  for (std::size_t i = 0; i < count; ++i) {
    // A source the signal left alone, or one it stopped, makes the run an interrupted one.
    if (!ran[i] || outcomes[i].interrupted) return kInterruptedStatus;
    everyRendered = everyRendered && outcomes[i].rendered;
    anyClipped = anyClipped || outcomes[i].clipped;
  }
  if (!everyRendered) return 1;
  return request.failOnClip && anyClipped ? 1 : 0;
}

}  // namespace veq
