#include "presets/preset_store.h"

#include "presets/file_replace.h"
#include "presets/preset_file_location.h"
#include "presets/preset_value.h"
#include "presets/profile_file.h"

namespace veq {

namespace {

constexpr const char* kPresetKey = "Frequency";
// What a preset that was never saved reads as: band 0 at 1, the "+/- 6 db" range and
// the low cut off.
constexpr const char* kNeverSaved = "1";

// The system's words ("Is a directory") as the end of a sentence.
std::string LowerFirst(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

}  // namespace

std::string PresetSection(int number) {
  return "Preset#" + std::to_string(number);
}

std::string ReadPresetText(int number, const std::string& path, const std::string& startingFile) {
  return ReadProfileString(PresetSection(number), kPresetKey, kNeverSaved,
                           PresetReadPath(path, startingFile));
}

PresetSaveResult SavePresetSettings(int number, const PresetSettings& settings,
                                    const PresetFileLocation& presetFile) {
  const std::string source = PresetReadPath(presetFile.path, presetFile.startingFile);
  ProfileFile file(source);
  // Saving over a file that could not be read would drop every other preset in it.
  if (!file.ReadError().empty()) {
    return PresetSaveResult{false, LowerFirst(file.ReadError()), source};
  }

  // The deletion and the write of the profile functions, reaching the disk as one step.
  const std::string section = PresetSection(number);
  file.Delete(section, kPresetKey);
  file.Write(section, kPresetKey, BuildPresetValue(settings));

  if (const std::string error = MakeFolderFor(presetFile.path); !error.empty()) {
    return PresetSaveResult{false, LowerFirst(error), presetFile.path};
  }
  const FileReplaceResult replaced = ReplaceFileContent(presetFile.path, file.Bytes());
  return PresetSaveResult{replaced.replaced, LowerFirst(replaced.reason), presetFile.path};
}

}  // namespace veq
