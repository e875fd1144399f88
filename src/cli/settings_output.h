#pragma once

#include <ostream>

#include "cli/cli_arguments.h"
#include "core/response_model.h"

namespace veq {

// --export N --format F: the preset's chain, as it runs at the request's rate, in the format,
// on `out` or in the file of --out. The file is written whole or not at all; one that exists
// is replaced only with --overwrite (and never when it is read-only or no regular file).
// `err` names the filters left out at the rate and says why nothing was written.
// Returns the exit status: 0 written, 1 not (a silent chain, a file in the way, a write that
// failed).
int ExportSettingsOf(const CliRequest& request, const ChainModel& chain, std::ostream& out,
                     std::ostream& err);

}  // namespace veq
