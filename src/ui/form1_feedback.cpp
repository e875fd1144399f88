// What the main window shows while the user works: the band read-out and indicator bars,
// the gain bar, the indicator switch, hover help and the flattening glide.
#include <QLineF>

#include "core/band_feedback.h"
#include "core/colors.h"
#include "platform/appearance.h"
#include "platform/colors.h"
#include "ui/client_geometry.h"
#include "ui/form1.h"

namespace veq {
namespace {

// The hover tips for the two Low Cut buttons. Option3_MouseMove picks among them by which button
// is checked at that moment.
const char* const kLowCutOnSelected =
    " (Selected) Cuts Potentially Damaging Frequencies 25Hz 20Hz 19Hz ";
const char* const kLowCutOffSelected = " (Selected) Allows Frequencies 25Hz 20Hz 19Hz ";
const char* const kLowCutNotSelected =
    " (Not Selected) Cuts Potentially Damaging Frequencies 25Hz 20Hz 19Hz ";

}  // namespace

void Form1::DrawBandBar(int index) {
  columns_.at(index)->DrawBar(model_.RangeMode());
}

// The gain slider's value, left edge and width give the bar's two horizontal ends and perhaps a
// colour. The line's own heights are read back and kept, so the bar only grows or shrinks
// sideways.
void Form1::DrawGainBar() {
  const QRect place = ClientGeometry(Slider2());
  const GainFeedback feedback = ComputeGainFeedback(Slider2().value(), place.left(), place.width());
  // Without a colour in the feedback the bar keeps the one it has.
  if (feedback.color) Line10().SetColor(FromPacked(*feedback.color));
  const QLineF points = ClientPoints(Line10());
  SetClientPoints(Line10(), QLineF(feedback.x1, points.y1(), feedback.x2, points.y2()));
}

// Every label is set on each call, so the band lit before goes back to black without having to be
// remembered.
void Form1::HighlightBandLabel(int index) {
  for (const auto& column : columns_) {
    SetForeColor(column->Label(), FromPacked(column->Band() == index ? kRed : kBlack));
  }
}

void Form1::ResetGainLabelColors() {
  for (const auto& [i, label] : label4_) SetForeColor(*label, FromPacked(kBlack));
}

void Form1::Check1_Click() {
  // While showing_ is set, a change of the box is not passed on to the model.
  if (!showing_) model_.ShowIndicatorBars(Check1().isChecked());
}

void Form1::Timer3_Timer() {
  model_.GlideTick();
}

void Form1::Form_MouseMove() {
  // The marker's hidden state doubles as the sign that no band is lit: after the first move over
  // the window the rest return here, until Slider1_MouseMove shows the marker again.
  if (Label6().isHidden()) return;
  Label6().hide();
  for (const auto& column : columns_) SetForeColor(column->Label(), FromPacked(kBlack));
}

void Form1::Slider1_MouseMove(int index) {
  QLabel& marker = Label6();
  if (marker.isHidden()) marker.show();
  // The marker keeps its designed top, just above the band panel.
  const int left = ClientGeometry(Slider1(index)).left() + ClientGeometry(Picture1(0)).left() +
                   marker.width() / 2;
  // The slider's left counts from inside the band panel, but the marker is a child of the window,
  // so the panel's left is added.
  Move(marker, left, ClientGeometry(marker).top());
  HighlightBandLabel(index);
  ResetGainLabelColors();
}

void Form1::Label4_MouseMove(int index) {
  // The reset comes first, so that a pointer going straight from one gain caption to the next
  // leaves just the new one blue.
  ResetGainLabelColors();
  SetForeColor(Label4(index), FromPacked(kBlue));
}

void Form1::Option3_MouseMove(int /*index*/) {
  Option3(0).setToolTip(Option3(0).isChecked() ? kLowCutOnSelected : kLowCutNotSelected);
  Option3(1).setToolTip(Option3(1).isChecked() ? kLowCutOffSelected : kLowCutNotSelected);
}

void Form1::Picture1_MouseMove(int /*index*/) {
  ResetGainLabelColors();
}

void Form1::Picture4_MouseMove() {
  ResetGainLabelColors();
}

void Form1::Slider2_MouseMove() {
  ResetGainLabelColors();
}

void Form1::Text1_MouseMove() {
  ResetGainLabelColors();
}

}  // namespace veq
