#pragma once

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/band_table.h"
#include "core/response_model.h"
#include "platform/colors.h"
#include "platform/slider_style.h"
#include "ui/form1_fixture.h"
#include "ui/response_curve.h"

namespace veq::test {

// The main window as it starts, with what the band panel shows read back from its pixels.
class CurveTest : public Form1Test {
 protected:
  // The band panel as drawn, once the pending events (the repaint among them) have run.
  QImage PanelImage() const {
    QApplication::processEvents();
    return form->Picture1(0).grab().toImage();
  }

  // The mean y of the pixels in column x that have the colour (antialiased edges aside);
  // NaN when there are none.
  static double CurveY(const QImage& image, int x, std::uint32_t packed) {
    const QColor want = FromPacked(packed);
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      const QColor got = image.pixelColor(x, y);
      if (std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
              std::abs(got.blue() - want.blue()) <=
          30) {
        sum += y + 0.5;
        ++count;
      }
    }
    return count ? sum / count : std::numeric_limits<double>::quiet_NaN();
  }

  // A column of the panel's own background between band i's slider and the indicator bar
  // of band i + 1.
  int GapX(int band) const { return form->Slider1(band).geometry().right() + 2; }

  // The panel's scale: the thumb's centre at the top and at the bottom of its travel.
  CurveScale Scale() const {
    const QSlider& slider = form->Slider1(0);
    const double top = slider.geometry().top();
    return {top + ThumbCentreAt(slider, slider.minimum()).y(),
            top + ThumbCentreAt(slider, slider.maximum()).y(),
            App().state.RangeMode == 0 ? 12.0 : 6.0};
  }

  std::vector<CurveColumn> Columns() const {
    std::vector<CurveColumn> columns;
    for (int i = 0; i < kBandCount; ++i) {
      const QRect place = form->Slider1(i).geometry();
      const QString hz = QString::fromUtf8(BandTable[i].frequency.data(),
                                           static_cast<qsizetype>(BandTable[i].frequency.size()));
      columns.push_back({place.x() + place.width() / 2.0, hz.toDouble()});
    }
    return columns;
  }

  // Where the model puts the chain of the current settings in pixel column x, held
  // inside the scale.
  double ExpectedY(int x, double sampleRate = 44100) const {
    const CurveScale scale = Scale();
    const double db = ResponseDb(ModelEqString(App().state.EqString, App().state.MasterGain),
                                 FrequencyAtX(Columns(), x + 0.5), sampleRate);
    return YForDb(scale, std::clamp(db, -scale.limitDb, scale.limitDb));
  }

  void SetAllBands(int value) {
    for (int i = 0; i < kBandCount; ++i) form->Slider1(i).setValue(value);
  }
};

}  // namespace veq::test
