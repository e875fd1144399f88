#pragma once

#include <optional>
#include <string>

#include "jobs/probe_reader.h"

namespace veq {

// The facts ProbeReader reads from ffprobe's output for a source, found by FFmpeg's own
// libraries inside this process: the same opening and reading of the source that ffprobe does,
// without starting a process and loading the libraries anew for every source. The facts are
// ended; a source that cannot be opened or read (no such file, a text, an empty file) has no
// duration and no stream, as ffprobe's error line gives. Nothing when FFmpeg's libraries cannot
// be loaded, so that the caller runs ffprobe instead.
// Safe to call from several threads at once.
std::optional<ProbeFacts> ProbeInProcess(const std::string& source);

}  // namespace veq
