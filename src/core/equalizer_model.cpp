#include "core/equalizer_model.h"

#include <algorithm>

#include "core/status_texts.h"

namespace veq {

namespace {

constexpr int kWideLimit = 12;
constexpr int kNarrowLimit = 6;
constexpr int kMinBandWidth = 1;
constexpr int kMaxBandWidth = 254;
constexpr int kGainLimit = 10;
constexpr int kLastPreset = 6;
// The glide decides on its 33rd tick whether it runs another round.
constexpr std::int16_t kGlideRoundTicks = 32;

bool IsOption(int option) {
  return option == 0 || option == 1;
}

}  // namespace

EqualizerModel::EqualizerModel() : valueStatus_(std::string(kPresetValueReadout)) {
  TextOf(ViewText::kPresetStatus) = PresetStatusText(currentPreset_);
  TextOf(ViewText::kRangeStatus) = RangeStatusText(rangeMode_);
  TextOf(ViewText::kLowCutStatus) = LowCutStatusText(lowCutMode_);
  TextOf(ViewText::kIndicatorStatus) = IndicatorStatusText(indicatorBars_);
  TextOf(ViewText::kFrequencyStatus) = kDesignFrequencyStatus;
  TextOf(ViewText::kGainStatus) = GainStatusText(gain_);
  TextOf(ViewText::kBandWidthStatus) = BandWidthStatusText(bandWidth_);
  TextOf(ViewText::kValueStatus) = valueStatus_.Current().message.text;
  TextOf(ViewText::kScaleTop) = ScaleTopText(rangeMode_);
  TextOf(ViewText::kScaleBottom) = ScaleBottomText(rangeMode_);
  TextOf(ViewText::kBandWidthReadout) = BandWidthReadoutText(bandWidth_);
  TextOf(ViewText::kGainReadout) = GainReadoutText(gain_);
  TextOf(ViewText::kClipboardButton) = kDesignClipboardCaption;
  TextOf(ViewText::kEqWindowCopyButton) = kCopyToClipboardCaption;
}

// The intents.

void EqualizerModel::MoveBand(int band, int position) {
  if (band < 0 || band >= kBandCount) return;
  const Intent intent(*this);
  SetBandPosition(band, position);
}

void EqualizerModel::SetBandWidth(int bandWidth) {
  bandWidth = std::clamp(bandWidth, kMinBandWidth, kMaxBandWidth);
  if (bandWidth == bandWidth_) return;
  const Intent intent(*this);
  bandWidth_ = bandWidth;
  HandleBandWidth();
}

void EqualizerModel::SetGain(int position) {
  const Intent intent(*this);
  SetGainPosition(position);
}

void EqualizerModel::ClickGainLabel(int index) {
  if (index < 0 || index > 2) return;
  const Intent intent(*this);
  SetGainPosition(index == 0 ? 0 : gain_ + (index == 1 ? -1 : 1));
  HandleGain();
}

void EqualizerModel::ChooseRange(int option) {
  if (!IsOption(option)) return;
  const Intent intent(*this);
  rangeMode_ = option;
  bandLimit_ = option != 0 ? kNarrowLimit : kWideLimit;
  TextOf(ViewText::kScaleTop) = ScaleTopText(rangeMode_);
  TextOf(ViewText::kScaleBottom) = ScaleBottomText(rangeMode_);
  // Band settings are not carried over from one range to the other; the bands that move
  // raise their feedback and their update.
  for (int band = 0; band < kBandCount; ++band) SetBandPosition(band, 0);
  TextOf(ViewText::kRangeStatus) = RangeStatusText(rangeMode_);
  // The scale changes even when no band moves.
  valueStatus_.ClearNote();
}

void EqualizerModel::ChooseLowCut(int option) {
  if (!IsOption(option)) return;
  const Intent intent(*this);
  lowCutMode_ = option;
  TextOf(ViewText::kLowCutStatus) = LowCutStatusText(lowCutMode_);
  valueStatus_.ClearNote();
}

void EqualizerModel::ChoosePreset(int number) {
  if (number < 0 || number > kLastPreset) return;
  const Intent intent(*this);
  glideTicks_ = 0;
  currentPreset_ = number;
  if (number == 0) StartGlide();
  TextOf(ViewText::kPresetStatus) = PresetStatusText(currentPreset_);
}

void EqualizerModel::GlideTick() {
  if (!glideRunning_) return;
  const Intent intent(*this);
  ++glideTicks_;
  for (int band = 0; band < kBandCount; ++band) {
    const int position = bands_[band].position;
    if (position != 0) SetBandPosition(band, position > 0 ? position - 1 : position + 1);
  }
  if (glideTicks_ > kGlideRoundTicks) {
    glideTicks_ = 0;
    glideRunning_ = bands_[0].position != 0;
  }
}

void EqualizerModel::StartGlide() {
  const Intent intent(*this);
  glideRunning_ = true;
}

void EqualizerModel::StopGlide() {
  if (!glideRunning_) return;
  const Intent intent(*this);
  glideRunning_ = false;
}

void EqualizerModel::RebuildForPreview() {
  const Intent intent(*this);
  HandleGain();
  HandleBandWidth();
}

void EqualizerModel::ShowIndicatorBars(bool shown) {
  const Intent intent(*this);
  indicatorBars_ = shown;
  TextOf(ViewText::kIndicatorStatus) = IndicatorStatusText(shown);
}

void EqualizerModel::RestoreSettings(const ControlPositions& controls,
                                     const std::optional<EqChain>& built) {
  const Intent intent(*this);
  const std::optional<EqChain> chainBefore = BuiltChain();
  glideRunning_ = false;
  if (IsOption(controls.rangeMode) && controls.rangeMode != rangeMode_) {
    rangeMode_ = controls.rangeMode;
    bandLimit_ = rangeMode_ != 0 ? kNarrowLimit : kWideLimit;
    TextOf(ViewText::kScaleTop) = ScaleTopText(rangeMode_);
    TextOf(ViewText::kScaleBottom) = ScaleBottomText(rangeMode_);
    TextOf(ViewText::kRangeStatus) = RangeStatusText(rangeMode_);
    valueStatus_.ClearNote();
  }
  if (IsOption(controls.lowCutMode) && controls.lowCutMode != lowCutMode_) {
    lowCutMode_ = controls.lowCutMode;
    TextOf(ViewText::kLowCutStatus) = LowCutStatusText(lowCutMode_);
    valueStatus_.ClearNote();
  }
  const int bandWidth = std::clamp(controls.bandWidth, kMinBandWidth, kMaxBandWidth);
  const bool widthMoved = bandWidth != bandWidth_;
  if (widthMoved) {
    bandWidth_ = bandWidth;
    TextOf(ViewText::kBandWidthReadout) = BandWidthReadoutText(bandWidth_);
    TextOf(ViewText::kBandWidthStatus) = BandWidthStatusText(bandWidth_);
  }
  SetGainPosition(controls.gainSlider);
  bool moved = widthMoved;
  for (int band = 0; band < kBandCount; ++band) {
    const int position = std::clamp(controls.bands[band], -bandLimit_, bandLimit_);
    if (position == bands_[band].position) continue;
    bands_[band].position = position;
    ShowBandFeedback(band);
    // A width change updates every band, a move the band moved.
    bands_[band].updated = true;
    moved = true;
  }
  if (widthMoved) {
    for (BandSetting& band : bands_) band.updated = true;
  }
  if (built) {
    for (int band = 0; band < kBandCount; ++band) bands_[band].updated = built->bands[band].updated;
    built_ = true;
    builtLowCut_ = built->lowCut;
  } else if (moved) {
    built_ = true;
    builtLowCut_ = lowCutMode_ == 0;
  }
  if (BuiltChain() != chainBefore) {
    ApplyClipboardRule();
    rebuildPending_ = true;
    valueStatus_.ClearNote();
  }
}

void EqualizerModel::EditEqWindowText(std::string text) {
  const Intent intent(*this);
  eqWindowText_ = std::move(text);
  ApplyEqWindowCopyRule();
}

void EqualizerModel::CloseEqWindow() {
  const Intent intent(*this);
  eqWindowText_.clear();
  TextOf(ViewText::kEqWindowCopyButton) = kCopyToClipboardCaption;
}

void EqualizerModel::CopyEqString() {
  const Intent intent(*this);
  TextOf(ViewText::kClipboardButton) = kDataOnClipboardCaption;
}

void EqualizerModel::CopyEqWindowText() {
  const Intent intent(*this);
  TextOf(ViewText::kEqWindowCopyButton) = kDataOnClipboardCaption;
}

void EqualizerModel::SetSourceSampleRate(int probedRate) {
  if (probedRate == sourceSampleRate_) return;
  const Intent intent(*this);
  sourceSampleRate_ = probedRate;
  valueStatus_.ClearNote();
}

void EqualizerModel::ShowNote(StatusMessage note) {
  const Intent intent(*this);
  valueStatus_.ShowNote(std::move(note));
}

void EqualizerModel::ClearNote() {
  const Intent intent(*this);
  valueStatus_.ClearNote();
}

void EqualizerModel::SetOutputWarning(std::optional<StatusMessage> warning) {
  const Intent intent(*this);
  valueStatus_.SetWarning(std::move(warning));
}

void EqualizerModel::SelectRangeOption(int option) {
  if (option != rangeMode_) ChooseRange(option);
}

void EqualizerModel::SelectLowCutOption(int option) {
  if (option != lowCutMode_) ChooseLowCut(option);
}

void EqualizerModel::RunGainScroll() {
  const Intent intent(*this);
  HandleGain();
}

void EqualizerModel::ShowPresetReadout() {
  const Intent intent(*this);
  valueStatus_.SetReadout(std::string(kPresetValueReadout));
}

// What it holds.

int EqualizerModel::SampleRate() const {
  return JudgedSampleRate(sourceSampleRate_);
}

ControlPositions EqualizerModel::Controls() const {
  ControlPositions controls;
  for (int band = 0; band < kBandCount; ++band) controls.bands[band] = Band(band).position;
  controls.bandWidth = BandWidth();
  controls.gainSlider = GainPosition();
  controls.rangeMode = RangeMode();
  controls.lowCutMode = LowCutMode();
  return controls;
}

std::optional<EqChain> EqualizerModel::BuiltChain() const {
  if (!built_) return std::nullopt;
  // Every change of a band or of the bandwidth is rebuilt at once, so only the low cut can
  // differ from the settings as they are now.
  EqChain chain = CurrentChain();
  chain.lowCut = builtLowCut_;
  return chain;
}

EqChain EqualizerModel::CurrentChain() const {
  return {bands_, bandWidth_, lowCutMode_ == 0};
}

ToolItem EqualizerModel::BuiltToolItem() const {
  return MakeToolItem(BuiltChain(), masterGain_, SampleRate());
}

ToolItem EqualizerModel::CurrentToolItem() const {
  return MakeToolItem(CurrentChain(), masterGain_, SampleRate());
}

ChainModel EqualizerModel::OutputChain() const {
  return BuiltChainModel(BuiltChain(), masterGain_);
}

// The steps the intents share, each as the window's handling of one event runs it.

void EqualizerModel::SetBandPosition(int band, int position) {
  position = std::clamp(position, -bandLimit_, bandLimit_);
  if (position == bands_[band].position) return;
  bands_[band].position = position;
  ShowBandFeedback(band);
  UpdateBand(band);
}

void EqualizerModel::ShowBandFeedback(int band) {
  TextOf(ViewText::kFrequencyStatus) = FrequencyStatusText(BandTable[band].label);
  valueStatus_.SetReadout(BandValueText(bands_[band].position));
}

void EqualizerModel::UpdateBand(int band) {
  ApplyClipboardRule();
  bands_[band].updated = true;
  MarkRebuild();
}

void EqualizerModel::MarkRebuild() {
  built_ = true;
  builtLowCut_ = lowCutMode_ == 0;
  rebuildPending_ = true;
  valueStatus_.ClearNote();
}

void EqualizerModel::FinishRebuild() {
  rebuildPending_ = false;
  ++rebuilds_;
  eqString_ = EqStringText(*BuiltChain());
  // The EQ string window always holds the latest EQ string, whether it is open or not.
  eqWindowText_ = eqString_;
  ApplyEqWindowCopyRule();
}

void EqualizerModel::ApplyClipboardRule() {
  std::string& caption = TextOf(ViewText::kClipboardButton);
  if (caption == kDataOnClipboardCaption) caption = kEqStringToClipboardCaption;
}

void EqualizerModel::ApplyEqWindowCopyRule() {
  std::string& caption = TextOf(ViewText::kEqWindowCopyButton);
  if (caption == kDataOnClipboardCaption) caption = kCopyToClipboardCaption;
}

void EqualizerModel::SetGainPosition(int position) {
  position = std::clamp(position, -kGainLimit, kGainLimit);
  if (position == gain_) return;
  gain_ = position;
  HandleGain();
}

void EqualizerModel::HandleGain() {
  ApplyClipboardRule();
  valueStatus_.ClearNote();
  masterGain_ = gain_ / 5.0;
  TextOf(ViewText::kGainStatus) = GainStatusText(gain_);
  TextOf(ViewText::kGainReadout) = GainReadoutText(gain_);
}

void EqualizerModel::HandleBandWidth() {
  TextOf(ViewText::kBandWidthReadout) = BandWidthReadoutText(bandWidth_);
  TextOf(ViewText::kBandWidthStatus) = BandWidthStatusText(bandWidth_);
  ApplyClipboardRule();
  // The new width stands in every band.
  for (int band = 0; band < kBandCount; ++band) UpdateBand(band);
}

// One notification per intent.

void EqualizerModel::BeginIntent() {
  if (intentDepth_++ == 0) before_ = Take();
}

void EqualizerModel::EndIntent() {
  if (--intentDepth_ > 0) return;
  if (rebuildPending_) FinishRebuild();
  TextOf(ViewText::kValueStatus) = valueStatus_.Current().message.text;
  const EqualizerChanges changes = Compare(before_, Take());
  // Told last, with the intent done: what the observer starts is an intent of its own.
  if (changes.Any() && observer_) observer_(changes);
}

EqualizerModel::Snapshot EqualizerModel::Take() const {
  Snapshot now;
  now.bands = bands_;
  now.bandLimit = bandLimit_;
  now.bandWidth = bandWidth_;
  now.gain = gain_;
  now.rangeMode = rangeMode_;
  now.lowCutMode = lowCutMode_;
  now.currentPreset = currentPreset_;
  now.sampleRate = SampleRate();
  now.glideRunning = glideRunning_;
  now.indicatorBars = indicatorBars_;
  now.eqString = eqString_;
  now.eqWindowText = eqWindowText_;
  now.texts = texts_;
  now.valueStatus = valueStatus_.Current();
  return now;
}

EqualizerChanges EqualizerModel::Compare(const Snapshot& before, const Snapshot& after) {
  EqualizerChanges changes;
  for (int band = 0; band < kBandCount; ++band) {
    changes.bands[band] = before.bands[band].position != after.bands[band].position;
  }
  changes.bandLimits = before.bandLimit != after.bandLimit;
  changes.bandWidth = before.bandWidth != after.bandWidth;
  changes.gain = before.gain != after.gain;
  changes.range = before.rangeMode != after.rangeMode;
  changes.lowCut = before.lowCutMode != after.lowCutMode;
  changes.preset = before.currentPreset != after.currentPreset;
  changes.indicatorBars = before.indicatorBars != after.indicatorBars;
  changes.glide = before.glideRunning != after.glideRunning;
  changes.sampleRate = before.sampleRate != after.sampleRate;
  changes.chain = before.eqString != after.eqString;
  changes.eqWindowText = before.eqWindowText != after.eqWindowText;
  for (std::size_t i = 0; i < kViewTextCount; ++i) {
    changes.texts[i] = before.texts[i] != after.texts[i];
  }
  // The value status also changes with its tool tip or its colour.
  if (!(before.valueStatus == after.valueStatus)) {
    changes.texts.set(static_cast<std::size_t>(ViewText::kValueStatus));
  }
  return changes;
}

}  // namespace veq
