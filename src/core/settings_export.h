#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/response_model.h"

namespace veq {

// The formats the settings can be written in for other equalizers.
enum class ExportFormat {
  Apo,          // Equalizer APO configuration: Preamp and one PK filter per band
  GraphicEq,    // AutoEq's GraphicEQ line: the response at 127 frequencies
  EasyEffects,  // an EasyEffects preset with its equalizer's bands
};

// "apo", "graphiceq" or "easyeffects".
std::optional<ExportFormat> ReadExportFormat(std::string_view name);

// Why the chain cannot be written: a master gain of 0 silences it, which no format holds.
// Empty when it can be.
std::string ExportProblem(const ChainModel& chain);

// The chain as it runs at the rate, in the format: the filters the tools apply there (not
// those skipped above half the rate or left out), and the master gain. The chain must have no
// ExportProblem.
std::string ExportSettings(const ChainModel& chain, int sampleRate, ExportFormat format);

// Each format on its own.
//
// Equalizer APO runs a "BW Oct" peak through the same Audio EQ Cookbook formula as ffmpeg's
// equalizer with width_type o (the width scaled by w0 / sin w0 before the sinh), so every
// band is written as it stands in the EQ string, the low cut as the 1 Hz filter it is:
//   Preamp: -1.9382 dB
//   Filter 1: ON PK Fc 19 Hz Gain 3 dB BW Oct 2
std::string ApoConfiguration(const ChainModel& chain, int sampleRate);
// "GraphicEQ: 20 -1.2; 21 -1.2; ...": the whole chain's gain, master gain included, at 127
// log-spaced frequencies from 20 Hz to 20 kHz (whole hertz), to a hundredth of a dB.
std::string GraphicEqLine(const ChainModel& chain, int sampleRate);
// An EasyEffects output preset holding one equalizer ("equalizer#0") with a Bell band per
// filter, both channels alike, in the mode that runs Equalizer APO's filters ("APO (DR)"):
// each band's Q is the one that gives its biquad at the rate (Q = 1 / (2 sinh(ln 2 / 2 * width
// * w0 / sin w0))), and the master gain is the input gain in dB.
std::string EasyEffectsPreset(const ChainModel& chain, int sampleRate);

}  // namespace veq
