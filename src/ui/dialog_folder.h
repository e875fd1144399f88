#pragma once

#include <string>

namespace veq {

// Where the program's file dialogs start now: the program folder of a portable copy (one
// whose folder the user may write, the preset file's own rule), else the folder of this
// run's source, the music folder or the home folder.
std::string DialogFolder();

}  // namespace veq
