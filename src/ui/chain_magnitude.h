#pragma once

#include <vector>

#include "core/response_model.h"

namespace veq {

// The magnitude of a chain at one sample rate, prepared once to be read at many
// frequencies: the response curve reads it at every pixel column and the output warning
// searches it for its peak, both after every change.
//
// Each biquad's squared magnitude is a quadratic in phi = sin^2(w / 2), which stays exact
// near 0 Hz where the filters' numerator and denominator both nearly vanish.
struct ChainMagnitude {
  struct Quadratic {
    double c0 = 1, c1 = 0, c2 = 0;  // c0 + c1 phi + c2 phi^2
  };
  struct Section {
    Quadratic numerator, denominator;
  };

  double sampleRate = 0;
  double masterGainDb = 0;        // 20 log10 |master gain|
  std::vector<Section> sections;  // the filters ffmpeg applies at the rate
};

ChainMagnitude PrepareChainMagnitude(const ChainModel& chain, double sampleRate);

// The chain's response at one frequency in dB, master gain included: ResponseDb of the
// model.
double MagnitudeDb(const ChainMagnitude& magnitude, double frequencyHz);

// The phase term phi = sin^2(pi f / rate) of a frequency, and MagnitudeDb at the frequency
// of a phase term. A caller that reads chain after chain at the same frequencies keeps
// their phase terms and saves a sine at every read.
double PhaseTerm(double frequencyHz, double sampleRate);
double MagnitudeDbAtPhase(const ChainMagnitude& magnitude, double phi);

// The highest MagnitudeDb from 10 Hz to just under half the rate: a coarse log grid, then a
// golden-section search around each grid maximum that comes close to the best.
double PeakMagnitudeDb(const ChainMagnitude& magnitude);

}  // namespace veq
