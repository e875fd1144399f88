/*
 * Sorts the value changes of a QSlider into two signals: a drag step sets draggedByUser_ through
 * actionTriggered, and the valueChanged that follows reads and clears it to choose Scroll or
 * Change. Thumb positions, for the value tip and for callers, come from the style, through the
 * option the slider itself fills in.
 */
#include "platform/slider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <cstdlib>

#include "platform/control_support.h"
#include "platform/slider_style.h"

namespace veq {

Slider::Slider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
  PrepareControl(*this);
  setStyle(&SharedSliderStyle());
  setTickPosition(QSlider::TicksBelow);
  if (orientation == Qt::Vertical) {
    setInvertedAppearance(true);
    setInvertedControls(true);
  }
  // A drag step triggers the move action just before the value follows the thumb; a
  // program's setValue while the thumb is held does not (it raises Change).
  connect(this, &QSlider::actionTriggered, this, [this](int action) {
    if (action == QAbstractSlider::SliderMove && isSliderDown()) draggedByUser_ = true;
  });
  connect(this, &QSlider::valueChanged, this, &Slider::OnValueChanged);
  connect(this, &QSlider::sliderReleased, this, [] { QToolTip::hideText(); });
}

void Slider::OnValueChanged() {
  // Cleared before a signal goes out, so a Scroll handler that calls setValue raises Change for
  // it, not a second Scroll.
  const bool dragged = draggedByUser_;
  draggedByUser_ = false;
  if (dragged) {
    if (valueTipActive_) ShowValueTip();
    emit Scroll();
  } else {
    emit Change();
  }
}

void Slider::ShowValueTip() {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect handle =
      style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  QToolTip::showText(mapToGlobal(handle.bottomRight()), QString::number(value()), this);
}

QPointF Slider::ThumbCentreAt(int value) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  option.sliderPosition = value;
  option.sliderValue = value;
  // QRectF keeps the half pixel: a handle at x 10 and 11 wide has its centre at 15.5, where QRect
  // gives 15.
  return QRectF(style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this))
      .center();
}

Slider* Slider::Clone() const {
  auto* copy = new Slider(orientation(), parentWidget());
  CopyLook(*this, *copy);
  // The limits come before the value: a new slider's own range of 0 to 99 would clamp a value of
  // 150 to 99.
  copy->setRange(minimum(), maximum());
  copy->setSingleStep(singleStep());
  copy->setPageStep(pageStep());
  copy->setTickInterval(tickInterval());
  copy->setTickPosition(tickPosition());
  copy->setInvertedAppearance(invertedAppearance());
  copy->setInvertedControls(invertedControls());
  copy->setValue(value());
  copy->valueTipActive_ = valueTipActive_;
  return copy;
}

void Slider::mouseMoveEvent(QMouseEvent* event) {
  // Raised first, so the MouseMove of a drag step comes before its Scroll.
  emit MouseMove();
  QSlider::mouseMoveEvent(event);
}

void SetSliderTipActive(Slider& slider, int flag) {
  slider.valueTipActive_ = std::abs(flag) != 0;
  if (!slider.valueTipActive_ && slider.isSliderDown()) QToolTip::hideText();
}

}  // namespace veq
