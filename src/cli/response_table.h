#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "core/response_model.h"

namespace veq {

inline constexpr int kResponsePoints = 200;

// The frequencies of the response table: kResponsePoints log-spaced points from 10 Hz to
// just below half the sample rate.
std::vector<double> ResponseFrequencies(double sampleRate);

// The header "frequency_hz,gain_db" and one row per frequency: the whole chain's gain in dB,
// master gain included ("-inf" for a master gain of 0), as ffmpeg runs the chain at the rate.
void WriteResponseCsv(const ChainModel& chain, int sampleRate, std::ostream& out);

}  // namespace veq
