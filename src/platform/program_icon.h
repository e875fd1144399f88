#pragma once

#include <QIcon>

namespace veq {

// The program's own window icon, a small graphic equalizer: data/org.veltrano.equalizer.svg,
// built into the program as a resource (drawn by the SVG icon engine of libqt6svg6).
QIcon ProgramIcon();

}  // namespace veq
