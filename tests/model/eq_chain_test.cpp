// The typed chain against what its text says: the EQ string, the response model's chain, the
// tool item less its left-out filters, and the live commands between two items, for many
// chains at the rates sources come in.
#include "core/eq_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/equalizer_model.h"
#include "core/equalizer_state.h"
#include "core/left_out_filters.h"
#include "core/tool_item.h"
#include "jobs/live_preview.h"
#include "jobs/tool_lines.h"
#include "model_rig.h"
#include "support/state_eq_string.h"

namespace veq {
namespace {

constexpr int kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000};
// What a preview puts in front of the volume filter: two filters.
const std::string kLeading =
    AzmqFilter("ipc:///run/user/1000/veq/player") + ",asetnsamples=n=256:p=0";
constexpr int kLeadingCount = 2;
// The player's extras with those filters in front.
PreviewExtras WithLeading() {
  PreviewExtras extras;
  extras.leadingFilters = kLeading;
  extras.leadingFilterCount = kLeadingCount;
  return extras;
}

std::vector<std::string> Split(std::string_view text, char at) {
  std::vector<std::string> pieces;
  while (true) {
    const std::size_t end = text.find(at);
    pieces.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) return pieces;
    text.remove_prefix(end + 1);
  }
}

std::string Joined(const std::vector<std::string>& pieces) {
  std::string text;
  for (const std::string& piece : pieces) text += (text.empty() ? "" : ",") + piece;
  return text;
}

// The pieces of the EQ string that the response model does not leave out at the rate.
std::string KeptPieces(const std::string& text, int rate) {
  const std::vector<std::size_t> leftOut = LeftOutFilters(ModelEqString(text, 1), rate);
  std::vector<std::string> kept;
  const std::vector<std::string> pieces = Split(text, ',');
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (std::find(leftOut.begin(), leftOut.end(), i) == leftOut.end()) kept.push_back(pieces[i]);
  }
  return Joined(kept);
}

// The commands between two -af items as their texts say: filter by filter, each named after
// its place in the item, option by option ("g" of "g=3", "volume" of "volume=1"), one per
// value that differs; nothing when another filter or option stands at a place, or a value
// other than a gain, a width or the volume differs.
std::optional<std::vector<std::string>> CommandsByText(const std::string& now,
                                                       const std::string& next) {
  const std::vector<std::string> filtersNow = Split(now, ','), filtersNext = Split(next, ',');
  if (filtersNow.size() != filtersNext.size()) return std::nullopt;
  std::vector<std::string> commands;
  for (std::size_t i = 0; i < filtersNow.size(); ++i) {
    const std::size_t nameEnd = filtersNow[i].find('=');
    const std::string name = filtersNow[i].substr(0, nameEnd);
    if (filtersNext[i].substr(0, filtersNext[i].find('=')) != name) return std::nullopt;
    const std::vector<std::string> optionsNow = Split(filtersNow[i].substr(nameEnd + 1), ':');
    const std::vector<std::string> optionsNext =
        Split(filtersNext[i].substr(filtersNext[i].find('=') + 1), ':');
    if (optionsNow.size() != optionsNext.size()) return std::nullopt;
    // An option's key, or the filter's name for a value without one ("volume=1").
    const auto key = [&](const std::string& option) {
      const std::size_t equals = option.find('=');
      return equals == std::string::npos ? name : option.substr(0, equals);
    };
    for (std::size_t j = 0; j < optionsNow.size(); ++j) {
      const std::string option = key(optionsNow[j]);
      if (key(optionsNext[j]) != option) return std::nullopt;
      if (optionsNow[j] == optionsNext[j]) continue;
      if (option != "g" && option != "width" && option != "volume") return std::nullopt;
      const std::size_t equals = optionsNext[j].find('=');
      const std::string value =
          equals == std::string::npos ? optionsNext[j] : optionsNext[j].substr(equals + 1);
      commands.push_back("Parsed_" + name + "_" + std::to_string(i) + " " + option + " " + value);
    }
  }
  return commands;
}

// The settings record the window-driven code would hold for the chain.
EqualizerState StateOf(const EqChain& chain, double masterGain) {
  EqualizerState state;
  state.BandWidth = static_cast<std::int16_t>(chain.bandWidth);
  state.LowCutMode = chain.lowCut ? 0 : 1;
  state.MasterGain = masterGain;
  for (int i = 0; i < kBandCount; ++i) {
    const BandSetting& band = chain.bands[i];
    // The gain text as UpdateBand writes it from the slider, or the reset's "0".
    state.BandGain[i] = !band.updated        ? "0"
                        : band.position >= 0 ? "-" + std::to_string(band.position)
                                             : std::to_string(-band.position);
  }
  return state;
}

EqChain RandomChain(std::mt19937& random) {
  EqChain chain;
  // Wide widths often, so that filters are left out at the lower rates.
  const int widths[] = {1, 2, 5, 12, 40, 120, 207, 208, 254};
  chain.bandWidth = std::uniform_int_distribution<int>(0, 3)(random) == 0
                        ? std::uniform_int_distribution<int>(1, 254)(random)
                        : widths[std::uniform_int_distribution<int>(0, 8)(random)];
  chain.lowCut = std::uniform_int_distribution<int>(0, 2)(random) == 0;
  for (BandSetting& band : chain.bands) {
    band.updated = std::uniform_int_distribution<int>(0, 3)(random) != 0;
    if (band.updated) band.position = std::uniform_int_distribution<int>(-12, 12)(random);
  }
  return chain;
}

// The chain with a few values changed, as the next moves of the user would leave it; now and
// then one that changes the chain's shape.
EqChain Nudged(EqChain chain, std::mt19937& random) {
  const int changes = std::uniform_int_distribution<int>(0, 4)(random);
  for (int k = 0; k < changes; ++k) {
    BandSetting& band = chain.bands[std::uniform_int_distribution<int>(0, 31)(random)];
    band.updated = true;
    band.position = std::uniform_int_distribution<int>(-12, 12)(random);
  }
  if (std::uniform_int_distribution<int>(0, 4)(random) == 0) {
    chain.bandWidth = std::uniform_int_distribution<int>(1, 254)(random);
  }
  if (std::uniform_int_distribution<int>(0, 9)(random) == 0) chain.lowCut = !chain.lowCut;
  return chain;
}

void ExpectSameModel(const ChainModel& typed, const ChainModel& parsed) {
  EXPECT_EQ(typed.masterGain, parsed.masterGain);
  ASSERT_EQ(typed.filters.size(), parsed.filters.size());
  for (std::size_t i = 0; i < typed.filters.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(typed.filters[i].band, parsed.filters[i].band);
    EXPECT_EQ(typed.filters[i].frequencyHz, parsed.filters[i].frequencyHz);
    EXPECT_EQ(typed.filters[i].widthOctaves, parsed.filters[i].widthOctaves);
    EXPECT_EQ(typed.filters[i].gainDb, parsed.filters[i].gainDb);
  }
}

TEST(EqChainTest, GivesWhatTheEqStringTextGave) {
  std::mt19937 random(20240611);
  int leftOutSeen = 0;
  for (int round = 0; round < 400; ++round) {
    const EqChain chain = RandomChain(random);
    const double masterGain = std::uniform_int_distribution<int>(-10, 10)(random) / 5.0;
    const int rate = kRates[round % std::size(kRates)];
    const EqualizerState state = StateOf(chain, masterGain);
    const std::string text = AssembleEqString(state);
    SCOPED_TRACE(text + " at " + std::to_string(rate));

    EXPECT_EQ(EqStringText(chain), text);
    ExpectSameModel(ToChainModel(ChainFilters(chain), masterGain), ModelEqString(text, masterGain));
    const std::string kept = KeptPieces(text, rate);
    EXPECT_EQ(FiltersText(ToolFilters(chain, rate)), kept);
    const ToolItem item = MakeToolItem(chain, masterGain, rate);
    const std::string volume = "volume=" + MasterGainText(masterGain);
    EXPECT_EQ(ToolItemText(item), volume + "," + kept);
    EXPECT_EQ(PreviewFilterItem(item, PreviewExtras{}), volume + "," + kept);
    EXPECT_EQ(PreviewFilterItem(item, WithLeading()), kLeading + "," + volume + "," + kept);

    std::vector<std::string> names;
    const ChainModel parsed = ModelEqString(text, 1);
    for (std::size_t position : LeftOutFilters(parsed, rate)) {
      names.push_back(FilterName(parsed.filters[position]));
    }
    EXPECT_EQ(LeftOutNames(chain, rate), names);
    EXPECT_EQ(LeftOutOf(chain, rate).size() + ToolFilters(chain, rate).size(),
              ChainFilters(chain).size());
    leftOutSeen += !names.empty();
  }
  EXPECT_GT(leftOutSeen, 40) << "the rounds must leave filters out often";
  EXPECT_EQ(ToolItemText(MakeToolItem(std::nullopt, 1.2, 44100)), "volume=1.2")
      << "before the first rebuild there are no filters";
}

TEST(EqChainTest, LiveCommandsAreThoseOfTheItemsText) {
  std::mt19937 random(77);
  int sent = 0, restarted = 0;
  for (int round = 0; round < 600; ++round) {
    const int rate = kRates[round % std::size(kRates)];
    const EqChain playing = RandomChain(random);
    const EqChain wanted = Nudged(playing, random);
    const double gainNow = std::uniform_int_distribution<int>(-10, 10)(random) / 5.0;
    const double gainNext =
        std::uniform_int_distribution<int>(0, 2)(random) == 0 ? gainNow + 0.2 : gainNow;
    const std::string itemNow = kLeading + ",volume=" + MasterGainText(gainNow) + "," +
                                KeptPieces(AssembleEqString(StateOf(playing, gainNow)), rate);
    const std::string itemNext = kLeading + ",volume=" + MasterGainText(gainNext) + "," +
                                 KeptPieces(AssembleEqString(StateOf(wanted, gainNext)), rate);
    SCOPED_TRACE(itemNow + "\n" + itemNext);

    const auto byText = CommandsByText(itemNow, itemNext);
    const ToolItem now = MakeToolItem(playing, gainNow, rate);
    const ToolItem next = MakeToolItem(wanted, gainNext, rate);
    const auto typed = LiveCommands(now, next, kLeadingCount);
    EXPECT_EQ(typed, byText);
    EXPECT_EQ(SameForTools(now, next), itemNow == itemNext);
    if (byText) sent += !byText->empty();
    restarted += !byText.has_value();
  }
  EXPECT_GT(sent, 300);
  EXPECT_GT(restarted, 30);
}

TEST(EqChainTest, LiveCommandsNameTheFiltersByTheirPlaceInTheWholeItem) {
  EqChain chain;
  for (BandSetting& band : chain.bands) band.updated = true;
  EqChain next = chain;
  next.bands[21].position = -12;
  next.bands[0].position = 3;
  auto commands = LiveCommands(MakeToolItem(chain, 1, 44100), MakeToolItem(next, 1.4, 44100), 2);
  EXPECT_EQ(commands,
            (std::vector<std::string>{"Parsed_volume_2 volume 1.4", "Parsed_equalizer_3 g -3",
                                      "Parsed_equalizer_24 g 12"}));
  // With the low cut on, band 21 stands three places earlier; a new width goes to every band.
  chain.lowCut = next.lowCut = true;
  next.bandWidth = 4;
  commands = LiveCommands(MakeToolItem(chain, 1, 44100), MakeToolItem(next, 1, 44100), 1);
  ASSERT_TRUE(commands);
  ASSERT_EQ(commands->size(), 30u) << "29 bands' widths and band 21's gain";
  EXPECT_EQ(commands->front(), "Parsed_equalizer_3 width 4") << "the low cut's width is its own";
  EXPECT_EQ((*commands)[18], "Parsed_equalizer_21 width 4");
  EXPECT_EQ((*commands)[19], "Parsed_equalizer_21 g 12");
  EXPECT_EQ(commands->back(), "Parsed_equalizer_31 width 4");
  // A band that has not been updated reads "0" and then "-0": a command, as the text says.
  EqChain fresh;
  EqChain updated = fresh;
  updated.bands[7].updated = true;
  EXPECT_EQ(LiveCommands(MakeToolItem(fresh, 1, 44100), MakeToolItem(updated, 1, 44100), 0),
            (std::vector<std::string>{"Parsed_equalizer_8 g -0"}));
  // A band left out of the item (8K at 16 kHz) moves the names of the bands after it.
  EqChain tenK = fresh;
  tenK.bands[28] = {-5, true};
  EXPECT_EQ(LiveCommands(MakeToolItem(fresh, 1, 16000), MakeToolItem(tenK, 1, 16000), 0),
            (std::vector<std::string>{"Parsed_equalizer_28 g 5"}));
  // The low cut switched, or a filter left out as the bandwidth grows: the chain must be set
  // up anew.
  updated.lowCut = true;
  EXPECT_FALSE(LiveCommands(MakeToolItem(fresh, 1, 44100), MakeToolItem(updated, 1, 44100), 0));
  EqChain narrow;
  narrow.bandWidth = 207;
  EqChain wide = narrow;
  wide.bandWidth = 208;  // the 20K band's coefficients overflow at 44.1 kHz
  EXPECT_FALSE(LiveCommands(MakeToolItem(narrow, 1, 44100), MakeToolItem(wide, 1, 44100), 0));
  EXPECT_TRUE(LiveCommands(MakeToolItem(narrow, 1, 48000), MakeToolItem(wide, 1, 48000), 0));
}

TEST(EqChainTest, FiltersLeftOutAtTheRateAreNamed) {
  EqChain chain;
  chain.bandWidth = 1;
  // 8K at 16 kHz lies exactly at half the rate: left out. 4K and 8K at 8 kHz: 4K is left out,
  // 8K is above half the rate, which ffmpeg skips on its own.
  EXPECT_EQ(LeftOutNames(chain, 16000), (std::vector<std::string>{"8K"}));
  EXPECT_EQ(LeftOutNames(chain, 8000), (std::vector<std::string>{"4K"}));
  EXPECT_EQ(LeftOutNames(chain, 44100), (std::vector<std::string>{}));
  chain.bandWidth = 254;
  chain.lowCut = true;
  EXPECT_EQ(LeftOutNames(chain, 44100), (std::vector<std::string>{"20K"}));
  EXPECT_EQ(ToolFilters(chain, 44100).size(), 29u);
  EXPECT_EQ(ToolFilters(chain, 44100).back().band, 30);
}

// What the command line and the render read of the settings record: the chain the EQ string
// was built from, also when the low cut has been chosen since (it counts from the next
// rebuild), and no filter before the first rebuild.
TEST(EqChainTest, TheSettingsRecordHoldsTheChainItsEqStringWasBuiltFrom) {
  EqualizerModel model;
  EqualizerState state;
  StoreSettings(model, state);
  EXPECT_FALSE(state.BuiltChain);
  EXPECT_TRUE(OutputChain(state).filters.empty());
  EXPECT_EQ(OutputChain(state).masterGain, 1.0);

  model.SetBandWidth(208);
  model.MoveBand(6, -4);
  model.SetGain(7);
  model.ChooseLowCut(0);
  StoreSettings(model, state);
  ASSERT_TRUE(state.BuiltChain);
  EXPECT_EQ(state.BuiltChain, model.BuiltChain());
  EXPECT_FALSE(state.BuiltChain->lowCut) << "chosen after the rebuild";
  EXPECT_EQ(EqStringText(*state.BuiltChain), state.EqString);
  ExpectSameModel(OutputChain(state), ModelEqString(state.EqString, state.MasterGain));
  ExpectSameModel(OutputChain(state), model.OutputChain());
  EXPECT_EQ(LeftOutNames(*state.BuiltChain, 44100), (std::vector<std::string>{"20K"}));
}

}  // namespace
}  // namespace veq
