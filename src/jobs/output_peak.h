#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veq {

// The filter that ends every render's filter item: it measures the peak of the audio handed to
// the encoder, before any conversion to the output's sample format, and counts its samples, and
// writes both to the tool's log when the run ends ("[astats@output_peak @ 0x...] Peak level
// dB: -0.412", "[astats@output_peak @ 0x...] Number of samples: 78383", per channel).
inline constexpr std::string_view kOutputPeakFilter =
    "astats@output_peak=measure_perchannel=none:measure_overall=Peak_level+Number_of_samples";

// The peak in dB of full scale that the measurement wrote in a render's output: the last such
// report, since the tool writes it after its last progress line. Nothing when there is none or
// it is not a number; -infinity for digital silence.
std::optional<double> ReadOutputPeak(std::string_view outputs);

// The samples of each channel the measurement counted, from its last report: 0 when no audio
// went through the render at all. Nothing when there is no such report.
std::optional<long long> ReadMeasuredSamples(std::string_view outputs);

// Whether a line of the tool's output belongs to the measurement, which never says why a render
// failed.
bool IsOutputPeakLine(std::string_view line);

// Whether samples at that peak reach full scale: an integer output holds them clipped, a float
// output holds them above what a player can play back unchanged.
bool PeakClips(double peakDb);

// "peak -0.4 dBFS", "clipped: peak +3.1 dBFS", "peak -inf dBFS".
std::string DescribePeak(double peakDb);

}  // namespace veq
