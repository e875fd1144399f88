#pragma once

#include <QLabel>
#include <QSlider>

#include "ui/band_panel.h"

namespace veq {

// One band of the main window: its slider and frequency label on the band panel, its
// indicator bar painted by the panel 5 pixels left of the slider, and its number on the
// window one line above the panel. The window makes 32, band by band, on a 30-pixel pitch.
class BandColumn {
 public:
  // Makes the band's controls in place: the slider, then the label over it, then the bar,
  // then the number, as the window's order of controls has them.
  BandColumn(int band, BandPanel& panel, QWidget& window);
  BandColumn(const BandColumn&) = delete;
  BandColumn& operator=(const BandColumn&) = delete;

  int Band() const { return band_; }
  QSlider& Slider() const { return *slider_; }
  QLabel& Label() const { return *label_; }
  QLabel& Number() const { return *number_; }
  const PanelLine& Bar() const { return panel_.Line(bar_); }

  // Shows the bar at the slider's position as the range mode draws it, coloured by its
  // level; a mode that draws no bar leaves it as it stands.
  void DrawBar(int rangeMode);
  void ShowBar(bool shown);

 private:
  int band_;
  BandPanel& panel_;
  QSlider* slider_;
  QLabel* label_;
  int bar_;
  QLabel* number_;
};

}  // namespace veq
