#include "support/test_player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace veq::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> ReadLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<float> ReadFloats(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::copy_n(bytes.data(), samples.size() * sizeof(float),
              reinterpret_cast<char*>(samples.data()));
  return samples;
}

}  // namespace

TestPlayer::TestPlayer(const fs::path& programFolder, const fs::path& recordFolder, Azmq azmq)
    : record_(recordFolder) {
  fs::create_directories(record_);
  const fs::path player = programFolder / "ffplay";
  fs::copy_file(TEST_PLAYER_SCRIPT, player, fs::copy_options::overwrite_existing);
  fs::permissions(player, fs::perms::owner_all);
  setenv("TEST_PLAYER_RECORD", record_.c_str(), 1);
  if (azmq == Azmq::kMissing) {
    setenv("TEST_PLAYER_NO_AZMQ", "1", 1);
  } else {
    unsetenv("TEST_PLAYER_NO_AZMQ");
  }
  if (azmq == Azmq::kDeaf) {
    setenv("TEST_PLAYER_DEAF", "1", 1);
  } else {
    unsetenv("TEST_PLAYER_DEAF");
  }
}

TestPlayer::~TestPlayer() {
  unsetenv("TEST_PLAYER_RECORD");
  unsetenv("TEST_PLAYER_NO_AZMQ");
  unsetenv("TEST_PLAYER_DEAF");
}

std::vector<TestPlayer::Run> TestPlayer::Runs() const {
  std::vector<std::pair<fs::file_time_type, Run>> found;
  for (const auto& entry : fs::directory_iterator(record_)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("args-")) continue;
    Run run;
    run.pid = std::stoi(name.substr(5));
    run.items = ReadLines(entry.path());
    run.sound = ReadFloats(record_ / ("sound-" + name.substr(5) + ".f32"));
    found.emplace_back(fs::last_write_time(entry.path()), std::move(run));
  }
  // Runs started within one tick of the clock have one time: the later pid came later.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second.pid < b.second.pid;
  });
  std::vector<Run> runs;
  for (auto& [time, run] : found) runs.push_back(std::move(run));
  return runs;
}

int TestPlayer::RunCount() const {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(record_)) {
    if (entry.path().filename().string().starts_with("args-")) ++count;
  }
  return count;
}

std::vector<double> BlockLevelsDb(const std::vector<float>& sound, int blockSamples) {
  std::vector<double> levels;
  for (std::size_t at = 0; at + blockSamples <= sound.size(); at += blockSamples) {
    double sum = 0;
    for (int i = 0; i < blockSamples; ++i) sum += double(sound[at + i]) * sound[at + i];
    levels.push_back(10 * std::log10(sum / blockSamples + 1e-30));
  }
  return levels;
}

}  // namespace veq::test
