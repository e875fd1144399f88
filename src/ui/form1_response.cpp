// The combined response of the chain drawn behind the band sliders, and the warning in the
// status strip when the output would rise above the scale or a filter is left out, and the
// notes that stand there until the next change.
#include <QColor>
#include <QMetaObject>
#include <QPalette>
#include <QRect>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "core/band_table.h"
#include "platform/appearance.h"
#include "platform/colors.h"
#include "platform/slider_style.h"
#include "ui/chain_magnitude.h"
#include "ui/curve_strokes.h"
#include "ui/form1.h"

namespace veq {
namespace {

constexpr double kCurveWidth = 2;  // pixels

// The status strip's designed text colour, and dark red while a warning stands there.
const QColor kReadoutColor(64, 64, 64);
const QColor kWarningColor(176, 0, 0);

// Locale-free: the program's locale must not change what "31.5" means.
double BandFrequency(int band) {
  const std::string_view text = BandTable[band].frequency;
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

void Form1::ShowValueStatus() {
  QLabel& label = Label7(kValueStatus);
  const ValueStatus::Shown shown = model_.ValueStatusShown();
  QString caption = QString::fromStdString(shown.message.text);
  // A note can be longer than the label: its start says what it is about.
  if (shown.kind == ValueStatus::Kind::kNote) {
    caption = label.fontMetrics().elidedText(caption, Qt::ElideRight, label.width());
  }
  const QString tip = QString::fromStdString(shown.message.detail);
  const QColor color = shown.message.failure ? kWarningColor : kReadoutColor;
  // Every band step passes here; only what changes is touched.
  label.setText(caption);
  if (label.toolTip() != tip) label.setToolTip(tip);
  if (label.palette().color(QPalette::WindowText) != color) SetForeColor(label, color);
}

void Form1::ResponseChanged() {
  curveDirty_ = true;
  if (settlePending_) return;
  settlePending_ = true;
  QMetaObject::invokeMethod(this, &Form1::SettleResponse, Qt::QueuedConnection);
}

void Form1::SettleResponse() {
  settlePending_ = false;
  RefreshResponseCurve();
  CheckOutputWarning();
}

void Form1::CheckOutputWarning() {
  const std::optional<OutputWarning> warning =
      CheckOutput(model_.OutputChain(), OutputSampleRate(), model_.RangeMode());
  model_.SetOutputWarning(warning
                              ? std::optional<StatusMessage>({warning->text, warning->detail, true})
                              : std::nullopt);
}

Form1::CurvePlace Form1::CurrentCurvePlace() const {
  CurvePlace place;
  for (const auto& column : columns_) {
    const QRect geometry = column->Slider().geometry();
    place.columns.push_back({geometry.x() + geometry.width() / 2.0, BandFrequency(column->Band())});
  }
  const QRect inner = Bands().contentsRect();
  place.leftX = inner.left();
  place.rightX = inner.left() + inner.width();
  place.sampleRate = OutputSampleRate();
  return place;
}

CurveScale Form1::CurrentCurveScale() const {
  const QSlider& first = Slider1(0);
  const double top = first.geometry().top();
  return {top + ThumbCentreAt(first, first.minimum()).y(),
          top + ThumbCentreAt(first, first.maximum()).y(), ScaleLimitDb(model_.RangeMode())};
}

void Form1::RefreshResponseCurve() {
  if (columns_.empty()) return;
  CurvePlace place = CurrentCurvePlace();
  const CurveScale scale = CurrentCurveScale();
  const bool moved = !(place == curvePlace_);
  if (!curveDirty_ && !moved && scale == curveScale_) return;
  if (moved) {
    curveSamples_ = CurveSamples(place.columns, place.leftX, place.rightX, place.sampleRate);
    curvePlace_ = std::move(place);
  }
  curveScale_ = scale;
  Bands().SetCurve(CurveStrokes(
      ResponseCurve(PrepareChainMagnitude(model_.OutputChain(), curvePlace_.sampleRate),
                    curveSamples_, scale),
      kCurveWidth));
  Bands().SetTarget(ShownTargetPath());
  curveDirty_ = false;
}

}  // namespace veq
