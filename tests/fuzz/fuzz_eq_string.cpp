// Fuzzes the reading of an EQ string into the model of the chain the tools run, and the
// filters the tools are given at a sample rate: on any text, and on every EQ string the
// equalizer can build, whose response is never NaN.
#include <fuzzer/FuzzedDataProvider.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/band_table.h"
#include "core/eq_chain.h"
#include "core/equalizer_state.h"
#include "core/left_out_filters.h"
#include "core/response_model.h"
#include "fuzz/fuzz_check.h"
#include "support/state_eq_string.h"

namespace {

using veq::fuzz::Require;

constexpr std::string_view kPieceStart = "equalizer=f=";
constexpr std::string_view kWidthKey = ":width_type=o:width=";
constexpr std::string_view kGainKey = ":g=";

std::vector<std::string_view> Pieces(std::string_view eqString) {
  std::vector<std::string_view> pieces;
  if (eqString.empty()) return pieces;
  for (std::size_t start = 0;;) {
    const std::size_t comma = eqString.find(',', start);
    pieces.push_back(
        eqString.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return pieces;
}

std::string Join(const std::vector<std::string_view>& pieces) {
  std::string joined;
  for (const std::string_view piece : pieces) {
    if (!joined.empty()) joined += ',';
    joined += piece;
  }
  return joined;
}

bool SameNumber(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

// The piece has the equalizer filter's form: its start, then the width key, then the gain key.
bool HasFilterForm(std::string_view piece) {
  if (!piece.starts_with(kPieceStart)) return false;
  const std::size_t width = piece.find(kWidthKey, kPieceStart.size());
  return width != std::string_view::npos &&
         piece.find(kGainKey, width + kWidthKey.size()) != std::string_view::npos;
}

// Frequencies from 10 Hz (or near 0 at rates that low) to just under half the rate, where
// the response is read.
std::vector<double> ReadFrequencies(FuzzedDataProvider& provider, int sampleRate) {
  const double top = 0.999 * sampleRate / 2;
  const double low = top > 10 ? 10 : top / 2;
  std::vector<double> frequencies = {low, top};
  for (int i = 0; i < 4; ++i) {
    frequencies.push_back(low * std::pow(top / low, provider.ConsumeProbability<double>()));
  }
  return frequencies;
}

void CheckModel(std::string_view text, const veq::ChainModel& chain) {
  const std::vector<std::string_view> pieces = Pieces(text);
  Require(chain.filters.size() == pieces.size(), "one filter per comma-separated piece");
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const veq::PeakingFilter& filter = chain.filters[i];
    const bool numbers = !std::isnan(filter.frequencyHz) || !std::isnan(filter.widthOctaves) ||
                         !std::isnan(filter.gainDb);
    if (numbers) Require(HasFilterForm(pieces[i]), "numbers come only from a filter's form");
    if (filter.band != veq::kLowCutBand) {
      Require(filter.band >= 0 && filter.band < veq::kBandCount, "a band of the table");
      Require(pieces[i].starts_with(veq::BandTable[filter.band].filterPrefix),
              "a band is found by its frequency text");
    } else if (HasFilterForm(pieces[i])) {
      for (const veq::BandRow& row : veq::BandTable) {
        Require(!pieces[i].starts_with(row.filterPrefix), "a band's frequency is never missed");
      }
    }
  }
}

// The pieces that are not left out, in their order, are what the tools may get: read back,
// nothing of them is left out, and their response is the whole chain's. Returns them joined.
std::string CheckToolString(std::string_view text, const veq::ChainModel& chain, int sampleRate,
                            const std::vector<double>& frequencies) {
  const std::vector<std::size_t> leftOut = veq::LeftOutFilters(chain, sampleRate);
  const std::vector<std::string_view> pieces = Pieces(text);
  std::vector<std::string_view> kept;
  for (std::size_t i = 0, next = 0; i < pieces.size(); ++i) {
    if (next < leftOut.size() && leftOut[next] == i) {
      Require(veq::FateAt(chain.filters[i], sampleRate) == veq::FilterFate::LeftOut,
              "only left-out filters are listed");
      ++next;
    } else {
      kept.push_back(pieces[i]);
    }
  }
  const std::string tool = Join(kept);
  const veq::ChainModel toolChain = veq::ModelEqString(tool, chain.masterGain);
  Require(veq::LeftOutFilters(toolChain, sampleRate).empty(), "the tools get nothing to leave out");
  for (const double hz : frequencies) {
    Require(SameNumber(veq::ResponseDb(toolChain, hz, sampleRate),
                       veq::ResponseDb(chain, hz, sampleRate)),
            "left-out filters do not count in the response");
  }
  const std::string note = veq::LeftOutNote(chain, sampleRate);
  const std::string ending = " left out at " + std::to_string(sampleRate) + "Hz";
  Require(note.empty() == leftOut.empty(), "a note exactly when something is left out");
  Require(note.empty() || note.ends_with(ending), "the note names the rate");
  return tool;
}

// A filter written from any numbers reads back to them.
void CheckNumbersReadBack(FuzzedDataProvider& provider) {
  const double numbers[] = {provider.ConsumeFloatingPoint<double>(),
                            provider.ConsumeFloatingPoint<double>(),
                            provider.ConsumeFloatingPoint<double>()};
  std::string texts[3];
  for (int i = 0; i < 3; ++i) {
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, numbers[i]);
    texts[i].assign(buffer, written.ptr);
  }
  const std::string piece =
      std::string(kPieceStart) + texts[0] + std::string(kWidthKey) + texts[1] + ":g=" + texts[2];
  const veq::ChainModel chain = veq::ModelEqString(piece, 1);
  Require(chain.filters.size() == 1 && chain.filters[0].frequencyHz == numbers[0] &&
              chain.filters[0].widthOctaves == numbers[1] && chain.filters[0].gainDb == numbers[2],
          "a filter's numbers read back");
}

// An EQ string the equalizer builds: every band slider within its range, any bandwidth the
// slider gives, the low cut on or off, bands never moved since the reset keeping "0".
void CheckBuiltString(FuzzedDataProvider& provider, int sampleRate,
                      const std::vector<double>& frequencies) {
  veq::EqualizerState state;
  state.LowCutMode = provider.ConsumeBool() ? 1 : 0;
  const int limit = provider.ConsumeBool() ? 12 : 6;
  state.BandWidth = static_cast<std::int16_t>(provider.ConsumeIntegralInRange(1, 254));
  state.MasterGain = provider.ConsumeIntegralInRange(-10, 10) / 5.0;
  int gains[veq::kBandCount] = {};
  for (int i = 0; i < veq::kBandCount; ++i) {
    if (provider.ConsumeBool()) continue;
    const int slider = provider.ConsumeIntegralInRange(-limit, limit);
    gains[i] = -slider;
    state.BandGain[i] = slider >= 0 ? "-" + std::to_string(slider) : std::to_string(-slider);
  }
  const std::string eqString = veq::AssembleEqString(state);
  const veq::ChainModel chain = veq::ModelEqString(eqString, state.MasterGain);
  CheckModel(eqString, chain);

  const int first = state.LowCutMode == 0 ? 3 : 0;
  const std::size_t offset = state.LowCutMode == 0 ? 1 : 0;
  Require(chain.filters.size() == offset + veq::kBandCount - first, "every band has its filter");
  if (offset == 1) {
    const veq::PeakingFilter& lowCut = chain.filters[0];
    Require(lowCut.band == veq::kLowCutBand && lowCut.frequencyHz == 1 &&
                lowCut.widthOctaves == 25 && lowCut.gainDb == -5,
            "the low cut comes first");
  }
  for (int i = first; i < veq::kBandCount; ++i) {
    const veq::PeakingFilter& filter = chain.filters[offset + i - first];
    const std::string frequency(veq::BandTable[i].frequency);
    Require(filter.band == i && filter.frequencyHz == std::stod(frequency) &&
                filter.widthOctaves == state.BandWidth && filter.gainDb == gains[i],
            "a band's filter holds its frequency, the bandwidth and its gain");
  }
  const std::string tool = CheckToolString(eqString, chain, sampleRate, frequencies);
  Require(veq::FiltersText(veq::ToolFilters(veq::ChainOf(state), sampleRate)) == tool,
          "the tools get the chain's filters that are not left out");
  for (const double hz : frequencies) {
    Require(!std::isnan(veq::ResponseDb(chain, hz, sampleRate)), "the response is never NaN");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The rate, the master gain and the frequencies come from the end of the input: any rate
  // the probe can read.
  FuzzedDataProvider provider(data, size);
  const int sampleRate = provider.ConsumeIntegralInRange(1, 9999999);
  const double masterGain = provider.ConsumeIntegralInRange(-10, 10) / 5.0;
  const std::vector<double> frequencies = ReadFrequencies(provider, sampleRate);

  const veq::ChainModel chain = veq::ModelEqString(text, masterGain);
  Require(chain.masterGain == masterGain, "the master gain is kept");
  CheckModel(text, chain);
  CheckToolString(text, chain, sampleRate, frequencies);
  CheckNumbersReadBack(provider);
  CheckBuiltString(provider, sampleRate, frequencies);
  return 0;
}
