#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace veq::test {

// The stand-in player (the script tests/support/test_player) placed as "ffplay" in a program
// folder: it streams the items it is given through the real ffmpeg at real time and records
// each run's items and sound in a folder of its own. The environment that tells the script
// where to record is set while the object lives.
class TestPlayer {
 public:
  // Its azmq filter: as ffmpeg's, refused as by an FFmpeg without ZeroMQ, or taken but deaf.
  enum class Azmq { kAvailable, kMissing, kDeaf };
  TestPlayer(const std::filesystem::path& programFolder, const std::filesystem::path& recordFolder,
             Azmq azmq = Azmq::kAvailable);
  ~TestPlayer();
  TestPlayer(const TestPlayer&) = delete;
  TestPlayer& operator=(const TestPlayer&) = delete;

  struct Run {
    int pid = 0;
    std::vector<std::string> items;  // as ffplay was given them, the program first
    std::vector<float> sound;        // mono samples, from the run's start position on
  };
  // Every run so far, in the order they started.
  std::vector<Run> Runs() const;
  int RunCount() const;

 private:
  std::filesystem::path record_;
};

// The level in dB (RMS against full scale) of each block of `blockSamples` samples.
std::vector<double> BlockLevelsDb(const std::vector<float>& sound, int blockSamples);

}  // namespace veq::test
