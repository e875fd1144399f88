#pragma once

#include <QWidget>

namespace veq {

// The Saving window's picture of a two-row level meter, which nothing changes while the
// program runs: in a sunken two-pixel edge on silver, each row (at y 8 and 32) a green part
// (8, y, 233 x 17), a yellow one (240, y, 65 x 17) and a red one (304, y, 89 x 17) with
// "Clip: 1000" centred in bold; a black frame of two pixels around the green and yellow part,
// filled with black vertical hatch lines, and one around the red part. The window's names
// for its parts: Label2(0) and Label2(1) the first row's green and yellow, Label3(0) and
// Label3(1) the second's, Label4(0) and Label4(1) the red ones, Shape1 and Shape2 the hatched
// frames, Shape3 and Shape4 the red ones.
class MeterPicture : public QWidget {
 public:
  explicit MeterPicture(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace veq
