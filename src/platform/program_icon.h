#pragma once

#include <QIcon>

namespace veq {

// The program's own window icon: a small graphic equalizer, drawn in code.
QIcon ProgramIcon();

}  // namespace veq
