#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "jobs/tool_lines.h"
#include "presets/preset_lookup.h"
#include "support/temp_dir.h"

namespace veq::test {

// Hand-written presets for the command-line tests.
// 1: the "+/- 6 db" range, low cut on, bandwidth 12, gain slider at 7 (AudioGain 140).
inline constexpr const char* kShapedPreset =
    "3:2:1:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:-1:-2:-3:-4:"
    "LowCut=0:Range=1:BandWidth=012:AudioGain=140";
// 2: bandwidth 208, whose 20 kHz filter cannot run at 44100 Hz (but can at 48000 Hz).
inline constexpr const char* kWidePreset =
    "0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:-3:"
    "LowCut=1:Range=0:BandWidth=208:AudioGain=100";
// 3: every control where start-up leaves it, but the gain at 60 %.
inline constexpr const char* kFlatPreset =
    "0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:"
    "LowCut=1:Range=0:BandWidth=001:AudioGain=60";

// A program folder holding AppPresets.ini with presets 1 to 3 above (4 to 6 not saved), and
// a separate work folder the program runs in.
struct CliFolders {
  CliFolders() {
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(work);
    WriteFileBytes(presetFile(), std::string("; hand-written presets\n") +
                                     "[Preset#1]\nFrequency=" + kShapedPreset + "\n" +
                                     "[Preset#2]\nFrequency=" + kWidePreset + "\n" +
                                     "[Preset#3]\nFrequency=" + kFlatPreset + "\n");
  }
  std::filesystem::path presetFile() const { return program / "AppPresets.ini"; }

  TempDir root;
  const std::filesystem::path program = root / "program";
  const std::filesystem::path work = root / "work";
};

// The names in a folder, sorted, to show what a run left there (no staged output either).
inline std::vector<std::string> Listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The equalizing part of the -af item of the window's Save As right after start-up and a click
// on preset `number`: the master gain, then the EQ string unless it is unbuilt (the render's
// item goes on with the peak measurement).
inline std::string PresetFilter(int number, const std::filesystem::path& presetFile) {
  const EqualizerState state = SelectedPresetState(number, {presetFile.string()});
  return "volume=" + MasterGainText(state.MasterGain) +
         (state.EqString.empty() ? "" : "," + state.EqString);
}

}  // namespace veq::test
