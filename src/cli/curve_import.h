#pragma once

#include <optional>
#include <ostream>

#include "cli/cli_arguments.h"
#include "core/equalizer_state.h"
#include "presets/preset_file_location.h"

namespace veq {

// --import FILE --into N: reads the curve, fits the equalizer's controls to it (from the window's
// start-up range and low cut, at the request's rate), saves them as preset N as "Save Preset"
// would, and tells `err` what it skipped and how close the fit came, as the saved preset runs:
//   veltrano-eq: hd600.txt: line 4: Filter 3 is OFF
//   veltrano-eq: hd600.txt fitted into preset 3 (bandwidth 2, gain 60%): RMS 0.21 dB,
//   largest 0.84 dB at 7886 Hz, from 20 Hz to 16 kHz at 44100 Hz
// Returns the exit status: 0 saved, 1 the file was refused or the preset not saved.
int ImportCurve(const CliRequest& request, const PresetFileLocation& presetFile, std::ostream& err);

// --render --import FILE: the settings the fit of the curve gives, as preset N would hold them
// after --import FILE --into N, without a preset file read or written; `err` is told what was
// skipped and how close the fit came, as for --import ("veltrano-eq: hd600.txt fitted
// (bandwidth 2, gain 60%): RMS ..."). Nothing when the file was refused.
std::optional<EqualizerState> FittedState(const CliRequest& request, std::ostream& err);

}  // namespace veq
