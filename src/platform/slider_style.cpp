#include "platform/slider_style.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QTransform>
#include <cmath>

namespace veq {
namespace {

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
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
}

QStyle& SharedSliderStyle() {
  static QPointer<SliderStyle> style;
  if (style.isNull()) {
    // A copy of the application's style: the proxy takes its base as its own.
    style = new SliderStyle(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(qApp);
  }
  return *style;
}

}  // namespace veq
