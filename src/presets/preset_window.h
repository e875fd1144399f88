#pragma once

#include <string>

namespace veq {

// What the preset routines need of the main window. Loading a preset drives the
// window's own controls, so every call that changes a control raises that control's
// event handling before it returns, exactly as a user's change would; the handlers
// then update the settings record and the EQ string. Signatures shared with
// EqualizerWindow are identical, so one override in the main window serves both.
class PresetWindow {
 public:
  virtual ~PresetWindow() = default;

  // Band slider Slider1(index), index 0 to 31. A value outside the slider's limits is
  // clamped; a changed position raises its Change handling.
  virtual int BandSliderValue(int index) const = 0;
  virtual void SetBandSliderValue(int index, int value) = 0;

  // Option pairs Option2 (range) and Option3 (low cut), index 0 or 1: the other option
  // goes off, then the chosen one on; when the selection changes, the chosen option's
  // Click handling runs.
  virtual void SelectRangeOption(int index) = 0;
  virtual void SelectLowCutOption(int index) = 0;

  // Bandwidth slider Slider3 and gain slider Slider2: clamped to their limits, and a
  // changed position raises the slider's Change handling.
  virtual void SetBandWidthSliderValue(int value) = 0;
  virtual void SetGainSliderValue(int value) = 0;
  // Runs the gain slider's Scroll handling with its current position.
  virtual void RunGainSliderScroll() = 0;

  virtual void SetPresetCaption(const std::string& text) = 0;  // Label7(0)
  virtual void SetValueReadout(const std::string& text) = 0;   // Label7(7)

  // Starts the flattening glide (Timer3); it runs from the event loop afterwards.
  virtual void EnableGlideTimer() = 0;
};

}  // namespace veq
