#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/band_table.h"
#include "core/response_model.h"

namespace veq {

// One band of the chain: its slider's position and whether the band has been updated since
// start-up. The filter's gain is the position with its sign flipped (a vertical slider has
// its minimum at the top); a band not yet updated reads "0", an updated one at 0 reads "-0".
struct BandSetting {
  int position = 0;
  bool updated = false;

  friend bool operator==(const BandSetting&, const BandSetting&) = default;
};

// The equalizer filters that the settings give, as numbers: every band at the bandwidth, and
// with the low cut on the low-cut filter in the place of bands 0 to 2.
struct EqChain {
  std::array<BandSetting, kBandCount> bands{};
  int bandWidth = 1;  // octaves
  bool lowCut = false;

  friend bool operator==(const EqChain&, const EqChain&) = default;
};

// One filter of a chain: a band (BandTable index), or the low-cut filter (kLowCutBand,
// 1 Hz, 25 octaves, -5 dB).
struct EqFilter {
  int band = kLowCutBand;
  int width = 0;          // octaves
  BandSetting setting{};  // the band's; the low-cut filter's gain is fixed

  friend bool operator==(const EqFilter&, const EqFilter&) = default;
};

// The filters of the chain in their order.
std::vector<EqFilter> ChainFilters(const EqChain& chain);

// The gain text after "g=": "-0", "0", "12", "-3"; "-5" for the low-cut filter.
std::string GainText(const EqFilter& filter);
// "equalizer=f=40:width_type=o:width=2:g=3", or the low-cut filter's text.
std::string FilterText(const EqFilter& filter);
// The filters' texts joined by "," (the EQ string when they are all of a chain's).
std::string FiltersText(const std::vector<EqFilter>& filters);
// The EQ string of a chain.
std::string EqStringText(const EqChain& chain);

// The filters as the response model takes them, with a master gain.
ChainModel ToChainModel(const std::vector<EqFilter>& filters, double masterGain);
// A built chain as the response model takes it, every filter and the master gain; no filter
// while nothing is built.
ChainModel BuiltChainModel(const std::optional<EqChain>& chain, double masterGain);

// The filters that the tools are given at a sample rate: every filter of the chain but those
// whose coefficients would turn the whole output into NaN there (FilterFate::LeftOut), in
// their order. The EQ string itself, its window, the clipboard and the saved text keep them
// all.
std::vector<EqFilter> ToolFilters(const EqChain& chain, int sampleRate);
// The filters of the chain left out at the rate, in their order.
std::vector<EqFilter> LeftOutOf(const EqChain& chain, int sampleRate);
// Their names as the program tells them ("8K", "31.5hz", "low cut").
std::vector<std::string> LeftOutNames(const EqChain& chain, int sampleRate);

}  // namespace veq
