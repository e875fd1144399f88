#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/eq_chain.h"
#include "jobs/dos_outputs.h"
#include "jobs/in_process_probe.h"
#include "jobs/probe_reader.h"
#include "jobs/render_job.h"
#include "jobs/render_refusal.h"
#include "jobs/source_file.h"
#include "jobs/staged_output.h"

namespace veq {

// Sets the runner up to probe the source with ffprobe; a ProbeReader reads its chunks.
void PrepareProbe(DOSOutputs& runner, const std::string& programFolder, const SourceFile& source);

// What the probe says of a source: FFmpeg's libraries read it in this process when they can be
// loaded (as far as `reach` says), else ffprobe does; nothing is known when ffprobe could not
// start. ffprobe is stopped as soon as it writes once `stopWanted` says so.
ProbeFacts ProbeSource(const std::string& programFolder, const SourceFile& source,
                       const std::function<bool()>& stopWanted,
                       ProbeReach reach = ProbeReach::kWhole);

// How one render ended, and what the finished file holds.
struct RenderOutcome {
  bool written = false;                   // the output holds the render under its name
  std::optional<RenderRefusal> refusal;   // why not, when a refusal of the table says it
  std::string reason;                     // else why the tool failed, in a few words
  std::string lastLine;                   // the tool's last line, the whole of it
  RefusalNames names;                     // for the refusal's words
  std::optional<double> peak;             // of the written file
  std::optional<long long> samples;       // the samples the peak measurement counted
  std::optional<RenderedLength> shortBy;  // the source ended early
  std::vector<std::string> lacks;         // streams of the source left out
  std::string leftOut;                    // filters left out at the source's rate
  int sampleRate = 0;                     // the rate the chain was built for
};

// One render of a source into a staged output with the master gain and the EQ string: the
// same ffmpeg line for the window's Save As and the command line's --render. Prepare sets the
// runner up; once the run has ended, Finish judges it and, when it succeeded, gives the staged
// file the output's name.
class SourceRender {
 public:
  // `sourcePath` is the source's path, whose extension tells its format; `sourceName` and
  // `outputName` are the files as the user knows them, for the tool's words; `sampleRate` the
  // source's as probed (0: unknown).
  SourceRender(SourceFile source, std::string sourcePath, std::string sourceName, ProbeFacts probe,
               int sampleRate, StagedOutput staged, std::string outputName);

  // The render runs the built chain (nothing while it is not built) after the master gain.
  void Prepare(DOSOutputs& runner, const std::string& programFolder, double masterGain,
               const std::optional<EqChain>& chain);
  // `stopped`: the user asked the render to end, so even a finished one is not stored.
  // `replace`: an output that has appeared under the name meanwhile may be replaced.
  RenderOutcome Finish(const DOSOutputs& runner, bool stopped, bool replace);

  const StagedOutput& Staged() const { return staged_; }
  const SourceFile& Source() const { return source_; }
  // The source for another render, from a render that is not to be finished.
  SourceFile ReleaseSource() { return std::move(source_); }

 private:
  SourceFile source_;
  std::string sourcePath_;
  std::string sourceName_;
  ProbeFacts probe_;
  int sampleRate_ = 0;
  StagedOutput staged_;
  std::string outputName_;
  std::vector<std::string> lacks_;
  std::string program_;
  std::string leftOut_;
};

}  // namespace veq
