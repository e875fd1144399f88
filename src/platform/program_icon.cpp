#include "platform/program_icon.h"

namespace veq {

QIcon ProgramIcon() {
  // The same SVG file is installed into the icon theme for the desktop's menus; Qt's SVG
  // icon engine draws it at whatever size the window system asks for.
  return QIcon(QStringLiteral(":/icons/org.veltrano.equalizer.svg"));
}

}  // namespace veq
