#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace veq::test {

// What the real ffplay plays, as SDL's disk audio driver writes it: while the object lives,
// every player the program starts writes the sound it hands to the sound card to a file
// (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE), paced as a card takes it, as 16-bit samples at
// the rate and with the channels the player asked for (the source's). Without a display the
// player's window goes to SDL's dummy video driver.
class HeardSound {
 public:
  explicit HeardSound(std::filesystem::path folder);
  ~HeardSound();
  HeardSound(const HeardSound&) = delete;
  HeardSound& operator=(const HeardSound&) = delete;

  // The file the next player writes; NextFile gives the players started from now on a new
  // one (each player starts its file afresh).
  std::filesystem::path File() const;
  std::filesystem::path NextFile();

 private:
  std::filesystem::path folder_;
  int file_ = 0;
};

// The sound of each channel of a file of interleaved 16-bit samples, in full scale units.
std::vector<std::vector<float>> ReadHeard(const std::filesystem::path& file, int channels);
// The sound of each channel of an audio file as ffmpeg decodes it.
std::vector<std::vector<float>> DecodeChannels(const std::filesystem::path& file, int channels);

// The RMS level in dB of full scale of the samples from `fromSeconds` to `toSeconds`.
double LevelDb(const std::vector<float>& samples, int rate, double fromSeconds, double toSeconds);

}  // namespace veq::test
