#include "presets/preset_lookup.h"

#include "core/equalizer_model.h"
#include "presets/preset_loading.h"
#include "presets/preset_store.h"
#include "presets/profile_file.h"

namespace veq {

namespace {

std::string ReadPath(const PresetFileLocation& presetFile) {
  return PresetReadPath(presetFile.path, presetFile.startingFile);
}

}  // namespace

std::string PresetFileProblem(const PresetFileLocation& presetFile) {
  const std::string path = ReadPath(presetFile);
  const std::string error = ProfileFile(path).ReadError();
  return error.empty() ? error : path + ": " + error;
}

bool PresetIsSaved(int number, const PresetFileLocation& presetFile) {
  // A value is one line of the file, so a line break can only come back as the fallback.
  constexpr const char* kAbsent = "\n";
  return ReadProfileString(PresetSection(number), "Frequency", kAbsent, ReadPath(presetFile)) !=
         kAbsent;
}

ChainModel SelectedPresetChain(int number, const PresetFileLocation& presetFile) {
  EqualizerModel model;
  SelectPreset(model, presetFile, number);
  return model.OutputChain();
}

EqualizerState SelectedPresetState(int number, const PresetFileLocation& presetFile) {
  EqualizerModel model;
  SelectPreset(model, presetFile, number);
  EqualizerState state;
  state.PresetFilePath = presetFile.path;
  state.PresetStartingFile = presetFile.startingFile;
  StoreSettings(model, state);
  return state;
}

}  // namespace veq
