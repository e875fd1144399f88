#pragma once

#include "platform/surface.h"

namespace veq {

// A container ("picture box") that draws its lines and shapes (see Surface) and reports
// MouseMove over its own background. Set its background with SetBackColor.
//
// Children, lines and shapes are placed in the panel's pixels counted from its outer
// top-left corner; the sunken border takes the outermost 2 pixels on each side and is
// drawn over the panel's own lines. InnerWidth()/InnerHeight() give the area inside it.
class Panel : public Surface {
  Q_OBJECT

 public:
  explicit Panel(QWidget* parent, bool sunkenBorder = true);

  bool HasSunkenBorder() const { return sunkenBorder_; }
  void SetSunkenBorder(bool on);

 private:
  void PaintBorder(QPainter& painter) override;

  bool sunkenBorder_ = false;
};

}  // namespace veq
