#pragma once

#include <string>

#include "cli/cli_arguments.h"
#include "cli/progress_line.h"
#include "cli/result_output.h"
#include "core/equalizer_state.h"

namespace veq {

// Renders every source of the request with the state's master gain and EQ string, through
// the same ffmpeg item list the window's "Save As" runs, into the request's output folder, up
// to request.jobs sources at once (0: one per processor). Writes one final line per source to
// `out`, in the order of the sources ("done: OUT (peak -0.4 dBFS)", "skipped: OUT exists (use
// --overwrite)" or "failed: SOURCE: reason"; with --json its JSON object, see ResultJson) and
// shows the progress of the batch on `progress`. A source is never replaced, an existing
// output only with --overwrite, and a render that fails leaves no output behind.
//
// Returns the exit status: 0 when every source was rendered (or, with --skip-existing, its
// output was there), 1 when one was not (or, with --fail-on-clip, one was written clipped),
// and kInterruptedStatus when a signal stopped the run (the running renders are stopped and
// the sources not started are left alone).
int RenderSources(const CliRequest& request, const EqualizerState& state,
                  const std::string& programFolder, ResultOutput& out, ProgressLine& progress);

}  // namespace veq
