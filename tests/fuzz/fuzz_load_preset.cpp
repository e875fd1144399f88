// Fuzzes loading a preset from a whole preset file into the equalizer's controls, and
// checks that saving what was loaded and loading it again gives the same settings.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_file.h"
#include "presets/headless_equalizer.h"
#include "presets/preset_store.h"
#include "presets/preset_value.h"
#include "presets/profile_file.h"

namespace {

using veq::fuzz::Require;

struct Snapshot {
  std::array<int, veq::kBandCount> bands{};
  int rangeOption = 0, lowCutOption = 0, bandWidthSlider = 0, gainSlider = 0;
  std::array<std::string, veq::kBandCount> bandGain;
  int bandWidth = 0, rangeMode = 0, lowCutMode = 0;
  double masterGain = 0;
  std::string eqString;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const veq::HeadlessEqualizer& eq) {
  Snapshot s;
  for (int i = 0; i < veq::kBandCount; ++i) s.bands[i] = eq.BandSliderValue(i);
  s.rangeOption = eq.RangeOption();
  s.lowCutOption = eq.LowCutOption();
  s.bandWidthSlider = eq.BandWidthSliderValue();
  s.gainSlider = eq.GainSliderValue();
  s.bandGain = eq.State().BandGain;
  s.bandWidth = eq.State().BandWidth;
  s.rangeMode = eq.State().RangeMode;
  s.lowCutMode = eq.State().LowCutMode;
  s.masterGain = eq.State().MasterGain;
  s.eqString = eq.State().EqString;
  return s;
}

// The controls and the settings record agree after any load.
void CheckConsistent(const veq::HeadlessEqualizer& eq) {
  const Snapshot s = Take(eq);
  Require(s.rangeOption == s.rangeMode && (s.rangeMode == 0 || s.rangeMode == 1),
          "the range option and the range mode agree");
  Require(s.lowCutOption == s.lowCutMode && (s.lowCutMode == 0 || s.lowCutMode == 1),
          "the low cut option and the low cut mode agree");
  Require(s.bandWidthSlider >= 1 && s.bandWidthSlider <= 254 && s.bandWidth == s.bandWidthSlider,
          "the bandwidth follows its slider");
  Require(s.gainSlider >= -10 && s.gainSlider <= 10 && s.masterGain == s.gainSlider / 5.0,
          "the master gain follows its slider");
  const int limit = s.rangeMode == 0 ? 12 : 6;
  for (int i = 0; i < veq::kBandCount; ++i) {
    Require(eq.BandSliderMin(i) == -limit && eq.BandSliderMax(i) == limit,
            "the band limits follow the range");
    Require(s.bands[i] >= -limit && s.bands[i] <= limit, "a band stays within the range");
    Require(std::stoi(s.bandGain[i]) == -s.bands[i], "a band's gain text inverts its slider");
  }
}

// What the stored text asks for, applied to the controls as start-up left them.
void CheckFollowsText(const veq::HeadlessEqualizer& eq, const std::string& text) {
  const veq::PresetFields fields = text.empty() ? veq::PresetFields{} : veq::ParsePresetValue(text);
  const Snapshot s = Take(eq);
  Require(s.rangeOption == fields.rangeOption.value_or(0), "the stored range is selected");
  Require(s.lowCutOption == fields.lowCutOption.value_or(1), "the stored low cut is selected");
  Require(s.bandWidthSlider == std::clamp(fields.bandWidth.value_or(1), 1, 254),
          "the stored bandwidth is set");
  Require(s.gainSlider == std::clamp(fields.gain.value_or(5), -10, 10), "the stored gain is set");
  const int limit = s.rangeMode == 0 ? 12 : 6;
  for (int i = 0; i < veq::kBandCount; ++i) {
    Require(s.bands[i] == std::clamp(fields.bands[i].value_or(0), -limit, limit),
            "the stored band position is set");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const veq::fuzz::ScratchFile scratch;
  const std::string& path = scratch.path();
  FuzzedDataProvider provider(data, size);
  const int number = provider.ConsumeIntegralInRange(0, 6);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      << provider.ConsumeRemainingBytesAsString();

  veq::HeadlessEqualizer eq({path});
  const std::string text =
      veq::ReadProfileString(veq::PresetSection(number), "Frequency", "1", path);
  veq::LoadPreset(eq.State(), eq, number);
  CheckConsistent(eq);
  CheckFollowsText(eq, text);

  // Saving the loaded settings and loading them into a fresh window gives them back.
  eq.State().CurrentPreset = static_cast<std::int16_t>(std::max(number, 1));
  veq::SavePreset(eq.State(), eq);
  veq::HeadlessEqualizer fresh({path});
  veq::LoadPreset(fresh.State(), fresh, eq.State().CurrentPreset);
  CheckConsistent(fresh);
  Require(Take(fresh) == Take(eq), "a saved preset loads back to the same settings");
  return 0;
}
