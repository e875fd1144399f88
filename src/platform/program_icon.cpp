#include "platform/program_icon.h"

#include <QPainter>
#include <QPixmap>
#include <array>

namespace veq {

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 48}) {
    QPixmap pixmap(size, size);
    pixmap.fill(QColor(128, 128, 128));
    QPainter painter(&pixmap);
    // Five band sliders: a track and a thumb each, the thumbs at staggered heights.
    constexpr std::array<double, 5> kThumbs = {0.3, 0.6, 0.45, 0.25, 0.7};
    const double pitch = size / 5.0;
    for (std::size_t i = 0; i < kThumbs.size(); ++i) {
      const double x = pitch * (static_cast<double>(i) + 0.5);
      painter.fillRect(QRectF(x - size / 40.0 - 0.5, size * 0.1, size / 20.0 + 1, size * 0.8),
                       QColor(224, 224, 224));
      painter.fillRect(
          QRectF(x - pitch * 0.35, size * kThumbs[i] - size * 0.06, pitch * 0.7, size * 0.12),
          QColor(128, 255, 128));
    }
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace veq
