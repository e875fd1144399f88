#pragma once

#include <string>

namespace veq {

// The captions of the main window that the core reads or writes.
enum class Caption {
  ClipboardButton,   // Command1(8)
  ScaleTop,          // Label2(0)
  ScaleBottom,       // Label2(1)
  RangeStatus,       // Label7(1)
  LowCutStatus,      // Label7(2)
  GainStatus,        // Label7(5)
  BandWidthStatus,   // Label7(6)
  BandWidthReadout,  // Label8(3)
  GainReadout,       // Label4(3)
};

// What the core needs of the main window. The window layer fills it with real
// widgets; tests fill it with a small fake. Setting a slider value raises that
// slider's Change handling before the call returns, as the real toolkit does.
class EqualizerWindow {
 public:
  virtual ~EqualizerWindow() = default;

  virtual int BandSliderCount() const = 0;
  virtual int BandSliderValue(int index) const = 0;
  virtual int BandSliderMin(int index) const = 0;
  virtual void SetBandSliderValue(int index, int value) = 0;
  virtual void SetBandSliderMax(int index, int value) = 0;
  virtual void SetBandSliderMin(int index, int value) = 0;
  virtual void SetBandSliderTickSpacing(int index, int spacing) = 0;

  virtual int GainSliderValue() const = 0;
  virtual void SetGainSliderValue(int value) = 0;
  virtual int BandWidthSliderValue() const = 0;

  // Caption of the frequency label Label1(index) under a band slider.
  virtual void SetBandLabelText(int index, const std::string& text) = 0;

  virtual std::string CaptionText(Caption which) const = 0;
  virtual void SetCaptionText(Caption which, const std::string& text) = 0;

  // The text box of the EQ string window; writing it creates that window hidden.
  virtual void SetEqWindowText(const std::string& text) = 0;

  virtual void ShowBandFeedback(int index) = 0;
  virtual void ShowGainFeedback() = 0;
};

}  // namespace veq
