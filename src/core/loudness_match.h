#pragma once

#include "core/response_model.h"
#include "core/tool_item.h"

namespace veq {

// The loudness-matched compare: the preview's volume is corrected by the chain's loudness
// change, so that a boost does not win a comparison only by being louder.

// The lowest and highest frequency a listener hears; the level change is judged between
// them, and never above (just below) half the sample rate.
inline constexpr double kLowestHeardHz = 20;
inline constexpr double kHighestHeardHz = 20000;

// The K weighting of loudness meters (the head's high shelf, then the RLB high-pass) as a
// power gain at a frequency: about 1 through the middle, 2.5 (+4 dB) at the top, falling
// towards 0 below 40 Hz. It is the same at every sample rate.
double KWeightingPower(double frequencyHz);

// The level change in dB a listener hears when pink noise plays through the chain as the
// tools run it at the rate: the mean of the chain's power gain over the heard band, each
// frequency weighted by pink noise's power (1/f) and by the K weighting. The master gain
// counts (20 log10 |gain|), so a master gain of 0 gives -infinity; skipped and left-out
// filters count as not there, as in ResponseDb.
double PinkNoiseLevelChangeDb(const ChainModel& chain, double sampleRate);
// The same for what the tools are given: the volume filter and the item's filters.
double PinkNoiseLevelChangeDb(const ToolItem& item, int sampleRate);

// The correction in dB of the preview's volume while the compare is on: minus the item's
// level change, so a setting that makes pink noise 3.2 dB louder plays 3.2 dB quieter. A
// silent item (master gain 0) has nothing to match and gets 0.
double LevelMatchCorrectionDb(const ToolItem& item, int sampleRate);

}  // namespace veq
