/*
 * Maps a fractional value between two limits onto the whole steps of an inner QProgressBar that
 * fills the widget; the setters check their argument first, then call Redraw.
 */
#include "platform/progress_bar.h"

#include <QProgressBar>
#include <cmath>

#include "platform/control_support.h"

namespace veq {
namespace {

// The inner QProgressBar counts in steps of this many per bar, whatever the limits.
constexpr int kSteps = 10000;

}  // namespace

ProgressBar::ProgressBar(QWidget* parent, double max)
    : QWidget(parent), bar_(new QProgressBar(this)) {
  PrepareControl(*this);
  bar_->setTextVisible(false);
  bar_->setRange(0, kSteps);
  if (max > min_) max_ = max;
  Redraw();
}

bool ProgressBar::SetMax(double max) {
  // The negated test refuses NaN as well. Keeping max_ above min_ is what keeps Redraw from
  // dividing by zero.
  if (!(max > min_) || value_ > max) return false;
  max_ = max;
  Redraw();
  return true;
}

bool ProgressBar::SetValue(double value) {
  if (!(value >= min_ && value <= max_)) return false;
  value_ = value;
  Redraw();
  return true;
}

void ProgressBar::Redraw() {
  // With limits of 0 and 225.48, a value of 56.37 gives step 2500.
  bar_->setValue(static_cast<int>(std::lround((value_ - min_) / (max_ - min_) * kSteps)));
}

void ProgressBar::resizeEvent(QResizeEvent* event) {
  bar_->setGeometry(rect());
  QWidget::resizeEvent(event);
}

}  // namespace veq
