/*
 * Paints sliders through a proxy of the application's style that drops smooth pixmap filtering
 * while the painter maps pixels one to one. MakeTrackBar gives a plain QSlider that shared style
 * and the track-bar settings; ThumbCentreAt asks the slider's style where the thumb would stand at
 * a value, without moving it.
 */
#include "platform/slider_style.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTransform>
#include <cmath>

namespace veq {
namespace {

// TxNone and TxTranslate are the lowest types, so scaling, rotation and shear fail the first test.
// A shift of 3 pixels passes; one of 3.5 does not, since it needs the filter to blend pixels.
bool IsWholePixelShift(const QTransform& transform) {
  return transform.type() <= QTransform::TxTranslate &&
         transform.dx() == std::floor(transform.dx()) &&
         transform.dy() == std::floor(transform.dy());
}

}  // namespace

SliderStyle::SliderStyle(QStyle* base) : QProxyStyle(base) {}

void SliderStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const {
  const bool unfiltered = control == CC_Slider &&
                          painter->testRenderHint(QPainter::SmoothPixmapTransform) &&
                          IsWholePixelShift(painter->deviceTransform());
  if (!unfiltered) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  // The hint was on when this branch was chosen, so setting it to true afterwards gives the
  // painter back as it came.
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
}

QStyle& SharedSliderStyle() {
  // A widget does not own the style set on it; the application does. The QPointer turns null when
  // the application is destroyed, so a later call makes a new style instead of returning a
  // dangling one.
  static QPointer<SliderStyle> style;
  if (style.isNull()) {
    // A copy of the application's style: the proxy takes its base as its own.
    style = new SliderStyle(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(qApp);
  }
  return *style;
}

void MakeTrackBar(QSlider& slider) {
  slider.setStyle(&SharedSliderStyle());
  slider.setTickPosition(QSlider::TicksBelow);
  if (slider.orientation() == Qt::Vertical) {
    slider.setInvertedAppearance(true);
    slider.setInvertedControls(true);
  }
  QPalette palette = slider.palette();
  palette.setColor(QPalette::Highlight, palette.color(QPalette::Button));
  slider.setPalette(palette);
}

QPointF ThumbCentreAt(const QSlider& slider, int value) {
  // The option QSlider paints with, at the value asked for.
  QStyleOptionSlider option;
  // QSlider's initStyleOption is protected, so the option of a plain QSlider is filled in by hand
  // here.
  option.initFrom(&slider);
  option.subControls = QStyle::SC_None;
  option.activeSubControls = QStyle::SC_None;
  option.orientation = slider.orientation();
  option.minimum = slider.minimum();
  option.maximum = slider.maximum();
  option.tickPosition = slider.tickPosition();
  option.tickInterval = slider.tickInterval();
  // A vertical track bar has its appearance inverted, which gives false here: the minimum is at
  // the top.
  option.upsideDown = slider.orientation() == Qt::Horizontal
                          ? slider.invertedAppearance() != (option.direction == Qt::RightToLeft)
                          : !slider.invertedAppearance();
  option.sliderPosition = value;
  option.sliderValue = value;
  option.singleStep = slider.singleStep();
  option.pageStep = slider.pageStep();
  if (slider.orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
  return QRectF(slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                               &slider))
      .center();
}

}  // namespace veq
