#include "ui/band_column.h"

#include <QString>
#include <string>
#include <string_view>

#include "core/band_feedback.h"
#include "core/band_table.h"
#include "platform/appearance.h"
#include "platform/colors.h"
#include "platform/slider_style.h"
#include "ui/client_geometry.h"

namespace veq {
namespace {

// The column's places in the band panel's client area.
constexpr int kFirstSliderLeft = 25;
constexpr int kPitch = 30;
constexpr int kSliderTop = 15;
constexpr int kSliderWidth = 20;
constexpr int kBarOffset = 5;  // the bar stands this far left of its slider
constexpr int kBarTop = 20;
constexpr int kBarWidth = 3;
// The frequency label stands above its slider and ends where the slider begins, so that
// a slider's repaint never takes its label along; the text fits in its 15 rows.
constexpr int kLabelHeight = kSliderTop;
constexpr double kSmallFontPoints = 7;
// The band numbers are placed from the 6-pixel template they were designed with: half its
// width right of the slider's left edge (plus the panel's place), and 5 pixels above the
// panel.
constexpr int kNumberTemplateHalfWidth = 3;
constexpr int kNumberGap = 5;

const QColor kPaleGrey(224, 224, 224);

QString BandLabel(int band) {
  const std::string_view label = BandTable[band].label;
  return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
}

}  // namespace

BandColumn::BandColumn(int band, BandPanel& panel, QWidget& window) : band_(band), panel_(panel) {
  const int left = kFirstSliderLeft + kPitch * band;

  slider_ = new QSlider(Qt::Vertical, &panel);
  MakeTrackBar(*slider_);
  slider_->setRange(-12, 12);
  slider_->setPageStep(5);
  slider_->setSingleStep(1);
  slider_->setTickInterval(2);
  slider_->setValue(0);
  Place(*slider_, left, kSliderTop, kSliderWidth, panel.contentsRect().height() - kSliderTop);
  // A move or a click over a control is its own, never the panel's or the window's.
  slider_->setAttribute(Qt::WA_NoMousePropagation);

  label_ = new QLabel(BandLabel(band), &panel);
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  SetFontSize(*label_, kSmallFontPoints);
  // The first label is wider: its caption reaches over the next band's.
  Place(*label_, left, 0, band == 0 ? 40 : 28, kLabelHeight);
  label_->setAttribute(Qt::WA_NoMousePropagation);

  const double barX = left - kBarOffset;
  bar_ =
      panel.AddLine({QLineF(barX, kBarTop, barX, slider_->height()), kPaleGrey, kBarWidth, true});

  number_ = new QLabel(QString::number(band + 1), &window);
  number_->setTextFormat(Qt::PlainText);
  number_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  SetFontSize(*number_, kSmallFontPoints);
  SetForeColor(*number_, FromPacked(0x00E0E0E0));
  number_->setAttribute(Qt::WA_NoMousePropagation);
  number_->adjustSize();
  const QRect panelPlace = ClientGeometry(panel);
  Move(*number_, left + panelPlace.left() + kNumberTemplateHalfWidth,
       panelPlace.top() - number_->height() - kNumberGap);
}

void BandColumn::DrawBar(int rangeMode) {
  const QRect place = ClientGeometry(*slider_);
  const BandFeedback feedback =
      ComputeBandFeedback(slider_->value(), slider_->minimum(), place.top(), place.height(),
                          rangeMode, std::string(BandTable[band_].label));
  if (!feedback.drawBar) return;
  PanelLine bar = Bar();
  bar.points.setLine(bar.points.x1(), feedback.barY1, bar.points.x2(), feedback.barY2);
  if (feedback.barColor) bar.color = FromPacked(*feedback.barColor);
  panel_.SetLine(bar_, bar);
}

void BandColumn::ShowBar(bool shown) {
  PanelLine bar = Bar();
  bar.visible = shown;
  panel_.SetLine(bar_, bar);
}

}  // namespace veq
