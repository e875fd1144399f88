#pragma once

#include <QSlider>

namespace veq {

// A track-bar slider. Limits, steps and tick spacing are QSlider's own (setRange,
// setSingleStep, setPageStep, setTickInterval); tick marks are shown below or to the right.
// A value outside the limits is clamped. A vertical slider has its minimum at the top and
// its value grows downwards, also for the arrow keys and the wheel.
//
// Events, each raised before the call that caused it returns:
//   Scroll    - the user dragged the thumb to a new value (mouse drag), after the value
//               is updated; each step of a drag raises Scroll and nothing else, so a
//               window that handles Scroll and Change alike handles a step once;
//   Change    - the value changed in any other way: by the program (setValue, setRange),
//               also while the thumb is held, or by the user's keys, wheel or page clicks;
//   MouseMove - the mouse moved over the slider, with or without a button held.
//
// Like the native track bar it shows the value in a tool tip while the thumb is dragged,
// until SetSliderTipActive(slider, 0) switches that off.
class Slider : public QSlider {
  Q_OBJECT

 public:
  Slider(Qt::Orientation orientation, QWidget* parent);

  // A hidden copy in the same container: orientation, limits, steps, ticks, value, place,
  // size, font and colours (run-time members of slider arrays).
  Slider* Clone() const;

  bool IsValueTipActive() const { return valueTipActive_; }

  // The centre of the thumb when the slider stands at a value, in the slider's pixels.
  QPointF ThumbCentreAt(int value) const;

 signals:
  void Scroll();
  void Change();
  void MouseMove();

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  friend void SetSliderTipActive(Slider& slider, int flag);
  void OnValueChanged();
  void ShowValueTip();

  bool valueTipActive_ = true;
  // Set by a drag step, for the value change it causes next.
  bool draggedByUser_ = false;
};

// Switches the slider's value tool tip during drags: the absolute value of flag is the new
// state, 0 turns it off. The one place that changes it.
void SetSliderTipActive(Slider& slider, int flag);

}  // namespace veq
