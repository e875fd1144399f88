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
#include "cli/result_lines.h"
#include "cli/source_result.h"
#include "core/eq_chain.h"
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

using Outcome = SourceResult;

Outcome Ended(SourceStatus status, const std::string& source, const std::string& reason) {
  Outcome outcome;
  outcome.status = status;
  outcome.source = source;
  outcome.reason = reason;
  return outcome;
}

// The probe or the render ran, and gave no output.
Outcome Failed(const std::string& source, const std::string& reason) {
  return Ended(SourceStatus::kFailed, source, reason);
}

// Turned away before anything read the source's audio.
Outcome Refused(const std::string& source, const std::string& reason) {
  return Ended(SourceStatus::kRefused, source, reason);
}

// In the words of the command line's final line.
std::string Words(RenderRefusal refusal, const RefusalNames& names = {}) {
  return RefusalText(refusal, RefusalWording::kCommandLine, names);
}

Outcome Interruption(const std::string& source) {
  return Ended(SourceStatus::kInterrupted, source, "interrupted");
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
  return ProbeSource(
      programFolder, source, [] { return Interrupted(); }, ProbeReach::kHeaderWhereItTells);
}

// The render's ffmpeg, which reads its source whole, names the codecs the probe of the header
// found.
bool CodecsConfirmed(const std::string& outputs, const ProbeFacts& probed) {
  const std::optional<std::vector<std::string>> read = ReadInputAudioCodecs(outputs);
  if (!read) return false;
  std::vector<std::string> codecs;
  for (const AudioStreamFacts& stream : probed.audioStreams) codecs.push_back(stream.codec);
  return *read == codecs;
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
      plan.outcome = Refused(source, Words(RenderRefusal::kSourceMissing));
      return plan;
    }
    // A pipe or a device would hold the probe up for ever, and a folder is no sound.
    std::error_code error;
    const fs::file_type type = fs::status(plan.sourcePath, error).type();
    if (type != fs::file_type::regular) {
      plan.outcome =
          Refused(source, Words(type == fs::file_type::directory ? RenderRefusal::kSourceFolder
                                                                 : RenderRefusal::kSourceNotAFile));
      return plan;
    }
    // An empty file holds no sound, whatever its name says.
    if (IsEmptyFile(plan.sourcePath)) {
      plan.outcome = Refused(source, Words(RenderRefusal::kNoAudio));
      return plan;
    }
    // ffmpeg chooses the output's format by its extension, which the source's name gives.
    if (request_.extension.empty() && fs::path(plan.sourcePath).extension().empty()) {
      plan.outcome = Refused(source, Words(RenderRefusal::kNoExtension));
      return plan;
    }
    const std::string name = OutputName(plan.sourcePath, request_.extension);
    plan.shown = (fs::path(request_.outFolder) / name).string();
    plan.outputPath = (folder_ / name).string();
    for (const std::string& path : sourcePaths_) {
      if (IsSameFile(plan.outputPath, path)) {
        plan.outcome =
            Refused(source, Words(RenderRefusal::kOutputIsSource, {plan.shown, {}, {}, {}}));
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
      return Refused(source, shown + " was just written from another source");
    }
    // With --skip-existing an output that is there is a finished one: the staging never leaves
    // a partial file under an output's name.
    Outcome skipped = Ended(SourceStatus::kSkipped, source,
                            request_.skipExisting ? "exists" : Words(RenderRefusal::kOutputTaken));
    skipped.output = shown;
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
    if (!opened) return Refused(source, Words(refusal, {{}, {}, {}, detail}));
    ProbeFacts probed = Probe(programFolder_, *opened, ahead.Take(index, *opened));
    if (Interrupted()) return Interruption(source);
    if (ProbedNoAudioStream(probed)) return Failed(source, Words(RenderRefusal::kNoAudioStream));

    for (;;) {
      StagedOutput::Problem problem;
      std::optional<StagedOutput> staged = StagedOutput::Create(outputPath, problem);
      if (!staged) {
        return Refused(source, Words(RefusalFor(problem.refusal),
                                     {shown, request_.outFolder, {}, problem.reason}));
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
      render.Prepare(runner, programFolder_, state_.MasterGain, state_.BuiltChain);
      runner.ExecuteCommand();
      if (Interrupted()) return Interruption(source);

      // What the header alone told holds when the render read the same codecs; otherwise the
      // source is probed whole, and where that tells more, rendered again with what it tells
      // (this render's staged file goes with it).
      if (probed.codecsFromHeader && !CodecsConfirmed(runner.Outputs(), probed)) {
        ProbeFacts whole =
            ProbeSource(programFolder_, render.Source(), [] { return Interrupted(); });
        if (Interrupted()) return Interruption(source);
        probed.codecsFromHeader = false;
        if (whole != probed) {
          probed = std::move(whole);
          if (ProbedNoAudioStream(probed)) {
            return Failed(source, Words(RenderRefusal::kNoAudioStream));
          }
          opened = render.ReleaseSource();
          continue;
        }
      }

      const RenderOutcome outcome = render.Finish(runner, false, request_.overwrite);
      if (outcome.written) {
        NoteWritten(outputPath);
        return Done(source, shown, outcome, probed);
      }
      if (outcome.refusal == RenderRefusal::kOutputTaken) return skipped;
      if (outcome.refusal) return Failed(source, Words(*outcome.refusal, outcome.names));
      return Failed(source, outcome.reason);
    }
  }

 private:
  // A written output: its peak, what it lacks of the source (how much of it was rendered, the
  // streams left out), the filters left out at the source's rate and how long it is.
  Outcome Done(const std::string& source, const std::string& shown, const RenderOutcome& rendered,
               const ProbeFacts& probed) const {
    Outcome outcome = Ended(SourceStatus::kDone, source, {});
    outcome.output = shown;
    outcome.peakDb = rendered.peak;
    outcome.clipped = outcome.peakDb && PeakClips(*outcome.peakDb);
    if (rendered.shortBy) outcome.notes.push_back(DescribeShortRender(*rendered.shortBy));
    outcome.notes.insert(outcome.notes.end(), rendered.lacks.begin(), rendered.lacks.end());
    outcome.leftOutNote = rendered.leftOut;
    if (state_.BuiltChain) outcome.leftOut = LeftOutNames(*state_.BuiltChain, rendered.sampleRate);
    outcome.sampleRate = rendered.sampleRate;
    const int sourceRate = probed.audioStreams.empty() ? 0 : probed.audioStreams.front().sampleRate;
    if (rendered.samples && sourceRate > 0) {
      outcome.renderedSeconds = static_cast<double>(*rendered.samples) / sourceRate;
    }
    if (!probed.durationEstimated) outcome.announcedSeconds = probed.durationSeconds;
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
    batch.Print(out, request.json ? ResultJson(outcomes[i]) : ResultLine(outcomes[i]));
  };
  RunBatch(tasks, renders);
  batch.Finish();

  bool everyRendered = true;
  bool anyClipped = false;
  for (std::size_t i = 0; i < count; ++i) {
    // A source the signal left alone, or one it stopped, makes the run an interrupted one.
    if (!ran[i] || outcomes[i].status == SourceStatus::kInterrupted) return kInterruptedStatus;
    const bool finished = outcomes[i].status == SourceStatus::kDone ||
                          (request.skipExisting && outcomes[i].status == SourceStatus::kSkipped);
    everyRendered = everyRendered && finished;
    anyClipped = anyClipped || outcomes[i].clipped;
  }
  if (!everyRendered) return 1;
  return request.failOnClip && anyClipped ? 1 : 0;
}

}  // namespace veq
