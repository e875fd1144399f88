#pragma once

#include <QWidget>

class QProgressBar;

namespace veq {

// A progress bar with a lower limit of 0 and fractional limits and values (an upper limit
// such as a duration of 225.48 seconds is kept exactly). It refuses an upper limit that is
// not above the lower limit or below the current value, and a value outside the limits; a
// refused setting leaves the bar as it was. No text is drawn on the bar.
class ProgressBar : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressBar(QWidget* parent, double max = 100);

  double Min() const { return min_; }
  double Max() const { return max_; }
  double Value() const { return value_; }

  // Each returns false, changing nothing, when it refuses.
  bool SetMax(double max);
  bool SetValue(double value);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Redraw();

  QProgressBar* bar_;
  double min_ = 0;
  double max_ = 100;
  double value_ = 0;
};

}  // namespace veq
