#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veq::test {

struct ToolResult {
  int exit_code = -1;
  std::string output;  // standard output and standard error together
};

// Runs a program with an argument list (no shell) and collects its output.
ToolResult RunTool(const std::vector<std::string>& argv);

// Writes a WAV file from one of ffmpeg's lavfi sources, for example
// "anoisesrc=color=pink:amplitude=0.3" or "sine=frequency=1000".
void GenerateAudio(const std::filesystem::path& file, double seconds,
                   const std::string& source = "anoisesrc=color=pink:amplitude=0.25",
                   int sample_rate = 44100);

// Duration in seconds as ffprobe reports it, or nothing when the file is not audio.
std::optional<double> ProbeDurationSeconds(const std::filesystem::path& file);

// Mean level in dB (astats' RMS level) of a file, optionally after a filter chain.
std::optional<double> RmsLevelDb(const std::filesystem::path& file, const std::string& filter = "");

// Peak level in dB of full scale (astats' overall peak) of a file as it holds it, or after a
// filter chain (computed in floating point, so it can pass full scale).
std::optional<double> PeakLevelDb(const std::filesystem::path& file,
                                  const std::string& filter = "");

}  // namespace veq::test
