#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace veq::test {

// Gain in dB that ffmpeg's `filter` chain gives a sine at `frequencyHz`: the RMS of the
// output over whole periods once the filters have settled, against the input sine's.
// The chain runs in single precision, as it does behind "volume=".
std::optional<double> MeasureSineGainDb(const std::string& filter, double frequencyHz,
                                        int sampleRate);

// Mean (as a fraction of full scale) and RMS level of an audio file as astats reports them.
struct LevelStats {
  double dcOffset = 0;
  double rmsDb = 0;
};
std::optional<LevelStats> MeasureLevels(const std::filesystem::path& file);

// Renders `input` through `filter` into `output` the way the program saves a file.
bool RenderFile(const std::filesystem::path& input, const std::string& filter,
                const std::filesystem::path& output);

}  // namespace veq::test
