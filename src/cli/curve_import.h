#pragma once

#include <ostream>

#include "cli/cli_arguments.h"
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

}  // namespace veq
