#pragma once

#include <string>

namespace veq {

inline constexpr const char* kPresetFileName = "AppPresets.ini";

// Where the presets are kept.
struct PresetFileLocation {
  std::string path;               // the file presets are read from and saved to
  std::string startingFile = {};  // read in place of `path` while nothing is there, if any
};

// The preset file of a program in `programFolder`, the same for the window and the command
// line: AppPresets.ini in that folder when the folder may be written, or the file there may.
// Otherwise $XDG_CONFIG_HOME/veltrano-eq/AppPresets.ini (~/.config when the variable is unset
// or not an absolute path), starting from the program folder's file until it exists.
PresetFileLocation LocatePresetFile(const std::string& programFolder);

// The file a read of the presets goes to now: `path`, or the starting file while nothing is
// at `path`.
std::string PresetReadPath(const std::string& path, const std::string& startingFile);

// Creates the folders above `file` that are missing, readable by the user only (as the
// base directory rules ask of a configuration folder). Empty when the folder is there,
// else why it could not be made.
std::string MakeFolderFor(const std::string& file);

}  // namespace veq
