// Fuzzes loading a preset from a whole preset file into the equalizer's controls, and
// checks that saving what was loaded and loading it again gives the same settings.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "core/eq_chain.h"
#include "core/equalizer_model.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_file.h"
#include "presets/preset_loading.h"
#include "presets/preset_store.h"
#include "presets/preset_value.h"
#include "presets/profile_file.h"

namespace {

using veq::fuzz::Require;

struct Snapshot {
  std::array<veq::BandSetting, veq::kBandCount> bands{};
  int bandWidth = 0, gain = 0, rangeMode = 0, lowCutMode = 0;
  double masterGain = 0;
  std::string eqString;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const veq::EqualizerModel& eq) {
  Snapshot s;
  for (int i = 0; i < veq::kBandCount; ++i) s.bands[i] = eq.Band(i);
  s.bandWidth = eq.BandWidth();
  s.gain = eq.GainPosition();
  s.rangeMode = eq.RangeMode();
  s.lowCutMode = eq.LowCutMode();
  s.masterGain = eq.MasterGain();
  s.eqString = eq.EqString();
  return s;
}

// The settings agree with each other after any load.
void CheckConsistent(const veq::EqualizerModel& eq) {
  const Snapshot s = Take(eq);
  Require(s.rangeMode == 0 || s.rangeMode == 1, "the range is one of its options");
  Require(s.lowCutMode == 0 || s.lowCutMode == 1, "the low cut is one of its options");
  Require(s.bandWidth >= 1 && s.bandWidth <= 254, "the bandwidth stays within its slider");
  Require(s.gain >= -10 && s.gain <= 10 && s.masterGain == s.gain / 5.0,
          "the master gain follows its slider");
  const int limit = s.rangeMode == 0 ? 12 : 6;
  Require(eq.BandMinimum() == -limit && eq.BandMaximum() == limit,
          "the band limits follow the range");
  for (int i = 0; i < veq::kBandCount; ++i) {
    Require(s.bands[i].position >= -limit && s.bands[i].position <= limit,
            "a band stays within the range");
  }
  // The EQ string is the chain the settings give (the low cut as it was at the rebuild).
  if (const std::optional<veq::EqChain> chain = eq.BuiltChain()) {
    Require(s.eqString == veq::EqStringText(*chain), "the EQ string is the built chain's");
    for (int i = 0; i < veq::kBandCount; ++i) {
      Require(std::stoi(veq::GainText({i, s.bandWidth, s.bands[i]})) == -s.bands[i].position,
              "a band's gain text inverts its slider");
    }
  } else {
    Require(s.eqString.empty(), "nothing is built before the first rebuild");
  }
}

// What the stored text asks for, applied to the settings as start-up left them.
void CheckFollowsText(const veq::EqualizerModel& eq, const std::string& text) {
  const veq::PresetFields fields = text.empty() ? veq::PresetFields{} : veq::ParsePresetValue(text);
  const Snapshot s = Take(eq);
  Require(s.rangeMode == fields.rangeOption.value_or(0), "the stored range is selected");
  Require(s.lowCutMode == fields.lowCutOption.value_or(1), "the stored low cut is selected");
  Require(s.bandWidth == std::clamp(fields.bandWidth.value_or(1), 1, 254),
          "the stored bandwidth is set");
  Require(s.gain == std::clamp(fields.gain.value_or(5), -10, 10), "the stored gain is set");
  const int limit = s.rangeMode == 0 ? 12 : 6;
  for (int i = 0; i < veq::kBandCount; ++i) {
    Require(s.bands[i].position == std::clamp(fields.bands[i].value_or(0), -limit, limit),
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

  veq::EqualizerModel eq;
  const std::string text =
      veq::ReadProfileString(veq::PresetSection(number), "Frequency", "1", path);
  veq::LoadPreset(eq, {path}, number);
  CheckConsistent(eq);
  CheckFollowsText(eq, text);

  // Saving the loaded settings and loading them into a fresh window gives them back.
  const int saved = std::max(number, 1);
  eq.ChoosePreset(saved);
  veq::SavePreset(eq, {path});
  veq::EqualizerModel fresh;
  veq::LoadPreset(fresh, {path}, saved);
  CheckConsistent(fresh);
  Require(Take(fresh) == Take(eq), "a saved preset loads back to the same settings");
  return 0;
}
