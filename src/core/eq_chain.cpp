#include "core/eq_chain.h"

#include <charconv>
#include <string_view>

#include "core/left_out_filters.h"

namespace veq {

namespace {

// The low-cut filter's fixed numbers; its text is kLowCutFilter and kLowCutGain.
constexpr double kLowCutFrequencyHz = 1;
constexpr int kLowCutWidth = 25;
constexpr double kLowCutGainDb = -5;
// Bands 0 to 2 give way to the low-cut filter.
constexpr int kFirstBandAfterLowCut = 3;

// Locale-free, so "31.5" is the same number whatever locale the program runs under.
double FrequencyHz(int band) {
  const std::string_view text = BandTable[band].frequency;
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

bool IsLowCut(const EqFilter& filter) {
  return filter.band < 0 || filter.band >= kBandCount;
}

}  // namespace

std::vector<EqFilter> ChainFilters(const EqChain& chain) {
  std::vector<EqFilter> filters;
  filters.reserve(kBandCount);
  int first = 0;
  if (chain.lowCut) {
    filters.push_back({kLowCutBand, kLowCutWidth, {}});
    first = kFirstBandAfterLowCut;
  }
  for (int band = first; band < kBandCount; ++band) {
    filters.push_back({band, chain.bandWidth, chain.bands[band]});
  }
  return filters;
}

std::string GainText(const EqFilter& filter) {
  if (IsLowCut(filter)) return std::string(kLowCutGain.substr(kLowCutGain.find('=') + 1));
  const BandSetting& setting = filter.setting;
  if (setting.position == 0) return setting.updated ? "-0" : "0";
  return std::to_string(-setting.position);
}

std::string FilterText(const EqFilter& filter) {
  if (IsLowCut(filter)) return std::string(kLowCutFilter).append(kLowCutGain);
  std::string text(BandTable[filter.band].filterPrefix);
  return text.append(std::to_string(filter.width)).append(":g=").append(GainText(filter));
}

std::string FiltersText(const std::vector<EqFilter>& filters) {
  std::string text;
  text.reserve(1536);
  for (const EqFilter& filter : filters) {
    if (!text.empty()) text += ',';
    text += FilterText(filter);
  }
  return text;
}

std::string EqStringText(const EqChain& chain) {
  return FiltersText(ChainFilters(chain));
}

ChainModel ToChainModel(const std::vector<EqFilter>& filters, double masterGain) {
  ChainModel model;
  model.masterGain = masterGain;
  model.filters.reserve(filters.size());
  for (const EqFilter& filter : filters) {
    if (IsLowCut(filter)) {
      model.filters.push_back({kLowCutBand, kLowCutFrequencyHz, kLowCutWidth, kLowCutGainDb});
    } else {
      model.filters.push_back({filter.band, FrequencyHz(filter.band),
                               static_cast<double>(filter.width),
                               static_cast<double>(-filter.setting.position)});
    }
  }
  return model;
}

ChainModel BuiltChainModel(const std::optional<EqChain>& chain, double masterGain) {
  return ToChainModel(chain ? ChainFilters(*chain) : std::vector<EqFilter>(), masterGain);
}

namespace {

// The filters of the chain whose fate at the rate is (or is not) to be left out.
std::vector<EqFilter> FiltersWhere(const EqChain& chain, int sampleRate, bool leftOut) {
  const std::vector<EqFilter> filters = ChainFilters(chain);
  const ChainModel model = ToChainModel(filters, 1);
  std::vector<EqFilter> chosen;
  chosen.reserve(filters.size());
  for (std::size_t i = 0; i < filters.size(); ++i) {
    if ((FateAt(model.filters[i], sampleRate) == FilterFate::LeftOut) == leftOut) {
      chosen.push_back(filters[i]);
    }
  }
  return chosen;
}

}  // namespace

std::vector<EqFilter> ToolFilters(const EqChain& chain, int sampleRate) {
  return FiltersWhere(chain, sampleRate, false);
}

std::vector<EqFilter> LeftOutOf(const EqChain& chain, int sampleRate) {
  return FiltersWhere(chain, sampleRate, true);
}

std::vector<std::string> LeftOutNames(const EqChain& chain, int sampleRate) {
  const std::vector<EqFilter> leftOut = LeftOutOf(chain, sampleRate);
  const ChainModel model = ToChainModel(leftOut, 1);
  std::vector<std::string> names;
  names.reserve(model.filters.size());
  for (const PeakingFilter& filter : model.filters) names.push_back(FilterName(filter));
  return names;
}

}  // namespace veq
