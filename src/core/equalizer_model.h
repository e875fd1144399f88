#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/band_table.h"
#include "core/control_positions.h"
#include "core/eq_chain.h"
#include "core/equalizer_changes.h"
#include "core/tool_item.h"
#include "core/value_status.h"

namespace veq {

// The equalizer without a window: the band positions and their limits, the bandwidth, the
// gain, the range, the low cut, the current preset, the flattening glide, the EQ string as
// last built and the texts the windows show of them. Its functions are the user's intents; it
// tells one observer what each intent changed, once, when the intent has been carried out.
//
// The EQ string is rebuilt where a band slider's change, a bandwidth change or a preview would
// rebuild it, and formatted once per intent from the chain of numbers. The low-cut choice
// takes effect at the next rebuild: until then the EQ string (and what the render and the
// clipboard use) keeps the choice it was built with, while the chain the settings give now
// (CurrentChain, what a playing preview follows) has the new one.
//
// It starts as the window stands after start-up: gain 5 (master gain 1), bandwidth 1, every
// band at 0 within +/-12 and not yet updated, "+/- 12 db" and "Low Cut Off", no preset, no
// glide, indicator bars shown, and no EQ string.
class EqualizerModel {
 public:
  using Observer = std::function<void(const EqualizerChanges&)>;

  EqualizerModel();
  EqualizerModel(const EqualizerModel&) = delete;
  EqualizerModel& operator=(const EqualizerModel&) = delete;

  // The one observer; an intent that changes nothing is not told. The observer may start
  // another intent, which it is then told of on its own.
  void SetObserver(Observer observer) { observer_ = std::move(observer); }

  // Makes everything done while it lives one intent: one rebuild at most, one notification.
  // Every function below is one by itself; loading a preset holds one around its steps.
  class Intent {
   public:
    explicit Intent(EqualizerModel& model) : model_(model) { model_.BeginIntent(); }
    ~Intent() { model_.EndIntent(); }
    Intent(const Intent&) = delete;
    Intent& operator=(const Intent&) = delete;

   private:
    EqualizerModel& model_;
  };

  // The user's intents. A position outside its slider's limits is taken to the nearest limit,
  // and one that does not move the slider changes nothing, as a slider does.

  // A band slider moved: its read-out and gain, and the EQ string.
  void MoveBand(int band, int position);
  // The bandwidth slider (1 to 254): its captions and every band of the EQ string.
  void SetBandWidth(int bandWidth);
  // The gain slider (-10 to 10): the master gain (position / 5) and the gain captions.
  void SetGain(int position);
  // A click on the gain labels: 0 "< Gain >" sets 0, 1 "Decrease [ - ]" one step down, 2
  // "[ + ] Increase" one up; the gain's handling then runs also when the gain stayed. 3, the
  // read-out, does nothing.
  void ClickGainLabel(int index);
  // A click on a range option (0 "+/- 12 db", 1 "+/- 6 db"), also on the selected one: every
  // band back to 0 under the range's limits; the bands that moved are rebuilt.
  void ChooseRange(int option);
  // A click on a low-cut option (0 "Low Cut On", 1 "Low Cut Off"): no rebuild.
  void ChooseLowCut(int option);
  // A click on a preset option (0 "No Preset", 1 to 6): the glide's tick count starts again,
  // the preset becomes the current one, and "No Preset" starts the glide. The preset code
  // loads the preset in the same intent.
  void ChoosePreset(int number);
  // One tick of the flattening glide (every 10 ms while it runs): every band one step towards
  // 0. After its 33rd tick the glide stops unless band 0 is still off 0 (the user moved it);
  // then it runs another round. Nothing while the glide does not run.
  void GlideTick();
  // The glide starts, as "No Preset" starts it, without a preset chosen.
  void StartGlide();
  // The glide stops where it is (the user takes the settings back mid-glide).
  void StopGlide();
  // Before a preview: the gain's and the bandwidth's handling, and every band updated and
  // rebuilt, so the preview plays a fresh EQ string.
  void RebuildForPreview();
  // The indicator bars switch (Check1).
  void ShowIndicatorBars(bool shown);
  // The settings put back as they stood at an earlier moment (undo and redo), or set to
  // positions worked out elsewhere (a fitted curve), in one step; the glide stops. With
  // `built`, the chain the EQ string was built from then, each band's gain text ("0" never
  // moved, "-0" moved back) and the low cut it held come back too, so that the EQ string is
  // that moment's byte for byte; without it the bands are updated as moves would update them.
  void RestoreSettings(const ControlPositions& controls, const std::optional<EqChain>& built);

  // The EQ string window: typed or listed text, the window closed (its text goes with it; a
  // new one starts empty), and the two clipboard copies (the texts copied are EqString() and
  // EqWindowText()).
  void EditEqWindowText(std::string text);
  void CloseEqWindow();
  void CopyEqString();
  void CopyEqWindowText();

  // What the program learns or says: the source's sample rate as its probe read it (0 while
  // unknown), a note on what the user just did, a warning about the output.
  void SetSourceSampleRate(int probedRate);
  void ShowNote(StatusMessage note);
  // The note is over (what it said no longer holds).
  void ClearNote();
  void SetOutputWarning(std::optional<StatusMessage> warning);

  // What loading a preset drives besides MoveBand, SetBandWidth and SetGain, in the order the
  // preset code gives. Selecting the option that is selected changes nothing.
  void SelectRangeOption(int option);
  void SelectLowCutOption(int option);
  // The gain's handling with the gain as it stands.
  void RunGainScroll();
  // The band read-out a loaded preset leaves: "Selected Frequency Value:  0db".
  void ShowPresetReadout();

  // What it holds.
  BandSetting Band(int band) const { return bands_.at(band); }
  int BandMinimum() const { return -bandLimit_; }
  int BandMaximum() const { return bandLimit_; }
  int BandTickSpacing() const { return rangeMode_ != 0 ? 1 : 2; }
  int BandWidth() const { return bandWidth_; }
  int GainPosition() const { return gain_; }
  double MasterGain() const { return masterGain_; }
  int RangeMode() const { return rangeMode_; }    // 0 +/- 12 db, 1 +/- 6 db
  int LowCutMode() const { return lowCutMode_; }  // 0 on, 1 off
  int CurrentPreset() const { return currentPreset_; }
  std::int16_t GlideTicks() const { return glideTicks_; }
  bool GlideRunning() const { return glideRunning_; }
  bool IndicatorBarsShown() const { return indicatorBars_; }
  int SourceSampleRate() const { return sourceSampleRate_; }
  // The rate the chain is judged and handed to the tools at: the source's, or the assumed one
  // while it is unknown.
  int SampleRate() const;

  const std::string& Text(ViewText which) const { return texts_[static_cast<std::size_t>(which)]; }
  ValueStatus::Shown ValueStatusShown() const { return valueStatus_.Current(); }

  // The chain of the EQ string as last built; nothing before the first rebuild.
  std::optional<EqChain> BuiltChain() const;
  // The controls' positions as RestoreSettings takes them back.
  ControlPositions Controls() const;
  // The chain the settings give now, with the low-cut option as selected.
  EqChain CurrentChain() const;
  const std::string& EqString() const { return eqString_; }
  // What the EQ string window holds: the EQ string as last rebuilt, or the user's edit of it;
  // empty before the first rebuild and after the window was closed.
  const std::string& EqWindowText() const { return eqWindowText_; }

  // What the render and a preview's first player get: the built chain at SampleRate().
  ToolItem BuiltToolItem() const;
  // What a playing preview follows: the chain the settings give now.
  ToolItem CurrentToolItem() const;
  // The chain as the tools run it, for the response curve and the output warning.
  ChainModel OutputChain() const;

  // How many times the EQ string has been formatted; for tests and measurements.
  int ChainRebuilds() const { return rebuilds_; }

 private:
  // Everything an observer can be told of, to compare before and after an intent.
  struct Snapshot {
    std::array<BandSetting, kBandCount> bands{};
    int bandLimit = 0, bandWidth = 0, gain = 0, rangeMode = 0, lowCutMode = 0, currentPreset = 0,
        sampleRate = 0;
    bool glideRunning = false, indicatorBars = false;
    std::string eqString, eqWindowText;
    std::array<std::string, kViewTextCount> texts;
    ValueStatus::Shown valueStatus;
  };

  void BeginIntent();
  void EndIntent();
  Snapshot Take() const;
  static EqualizerChanges Compare(const Snapshot& before, const Snapshot& after);

  std::string& TextOf(ViewText which) { return texts_[static_cast<std::size_t>(which)]; }
  // A band slider set to a position: a move raises its feedback and its update.
  void SetBandPosition(int band, int position);
  void ShowBandFeedback(int band);
  void UpdateBand(int band);
  void MarkRebuild();
  void FinishRebuild();
  void ApplyClipboardRule();
  void ApplyEqWindowCopyRule();
  void SetGainPosition(int position);
  void HandleGain();
  void HandleBandWidth();

  std::array<BandSetting, kBandCount> bands_{};
  int bandLimit_ = 12;
  int bandWidth_ = 1;
  int gain_ = 5;
  double masterGain_ = 1;
  int rangeMode_ = 0;
  int lowCutMode_ = 1;
  int currentPreset_ = 0;
  std::int16_t glideTicks_ = 0;
  bool glideRunning_ = false;
  bool indicatorBars_ = true;
  int sourceSampleRate_ = 0;

  bool built_ = false;
  bool builtLowCut_ = false;  // the low-cut choice at the last rebuild
  bool rebuildPending_ = false;
  std::string eqString_;
  std::string eqWindowText_;
  std::array<std::string, kViewTextCount> texts_;
  ValueStatus valueStatus_;
  int rebuilds_ = 0;

  int intentDepth_ = 0;
  Snapshot before_;
  Observer observer_;
};

}  // namespace veq
