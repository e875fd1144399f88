#pragma once

#include <QPointF>
#include <QProxyStyle>

class QSlider;

namespace veq {

// The style the sliders paint with: the application's style in every respect, except that
// a slider drawn at whole device pixels is drawn without smooth pixmap filtering. The
// style draws the groove and the thumb from pixmaps it caches, one to one there, so the
// filter changes no pixel; but a filtered blit is a texture fill, which the raster engine
// hands to its thread pool for anything taller than 96 lines, and that hand-over costs a
// band slider ten times its drawing.
class SliderStyle : public QProxyStyle {
  Q_OBJECT

 public:
  explicit SliderStyle(QStyle* base);

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override;
};

// One SliderStyle for every slider, made from the application's style on first use and
// owned by the application.
QStyle& SharedSliderStyle();

// Makes a slider a track bar as the windows show them: drawn with the shared style, tick
// marks below or to the right, a vertical slider's minimum at the top (its value grows
// downwards, also for the arrow keys and the wheel), and its channel not filled up to the
// thumb (the windows' own bars show the level).
void MakeTrackBar(QSlider& slider);

// The centre of the slider's thumb when it stands at a value, in the slider's pixels.
QPointF ThumbCentreAt(const QSlider& slider, int value);

}  // namespace veq
