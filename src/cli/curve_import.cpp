#include "cli/curve_import.h"

#include <cmath>
#include <optional>
#include <string>

#include "core/curve_fit.h"
#include "core/fit_error.h"
#include "core/number_text.h"
#include "core/target_reader.h"
#include "jobs/target_file.h"
#include "presets/preset_from_controls.h"
#include "presets/preset_lookup.h"

namespace veq {

namespace {

constexpr const char* kPrefix = "veltrano-eq: ";

std::string Span(int sampleRate) {
  const double top = FitHighestHz(sampleRate);
  const std::string topText =
      top == kFitHighestHz ? "16 kHz" : ShortestDecimal(std::round(top)) + " Hz";
  return "from 20 Hz to " + topText + " at " + std::to_string(sampleRate) + " Hz";
}

struct FittedCurve {
  TargetCurve target;
  ControlPositions controls;
};

// The curve of the request's file fitted at its rate; the lines skipped, or why the file was
// refused, go to `err`.
std::optional<FittedCurve> FitFile(const CliRequest& request, std::ostream& err) {
  const std::string& file = request.targetFile;
  const TargetFileText content = ReadTargetFile(file);
  if (!content.error.empty()) {
    err << kPrefix << file << ": " << content.error << std::endl;
    return std::nullopt;
  }
  const TargetRead read = ReadTarget(content.text);
  for (const std::string& skipped : read.skipped) err << kPrefix << file << ": " << skipped << '\n';
  if (!read.target) {
    err << kPrefix << file << ": " << DescribeRefusal(*read.refusal) << std::endl;
    return std::nullopt;
  }
  FitOptions options;
  options.sampleRate = request.sampleRate;
  return FittedCurve{*read.target, FitTarget(*read.target, options).controls};
}

// "FILE fitted into preset 3 (bandwidth 2, gain 60%): RMS 0.21 dB, ...", measured on what
// `state` runs.
void TellFit(const CliRequest& request, const std::string& fitted, const TargetCurve& target,
             const EqualizerState& state, std::ostream& err) {
  const FitError error = MeasureFit(OutputChain(state), target, request.sampleRate);
  err << kPrefix << request.targetFile << " " << fitted << " (bandwidth " << state.BandWidth
      << ", gain " << ShortestDecimal(state.MasterGain * 100) << "%): " << DescribeFitError(error)
      << ", " << Span(request.sampleRate) << std::endl;
}

}  // namespace

int ImportCurve(const CliRequest& request, const PresetFileLocation& presetFile,
                std::ostream& err) {
  const std::optional<FittedCurve> fit = FitFile(request, err);
  if (!fit) return 1;
  const PresetSaveResult saved = SaveControlsAsPreset(request.preset, fit->controls, presetFile);
  if (!saved.saved) {
    err << kPrefix << "preset " << request.preset << " not saved in " << saved.file << ": "
        << saved.reason << std::endl;
    return 1;
  }
  // What the preset now holds, loaded back as a click on it loads it.
  const EqualizerState state = SelectedPresetState(request.preset, presetFile);
  TellFit(request, "fitted into preset " + std::to_string(request.preset), fit->target, state, err);
  return 0;
}

std::optional<EqualizerState> FittedState(const CliRequest& request, std::ostream& err) {
  const std::optional<FittedCurve> fit = FitFile(request, err);
  if (!fit) return std::nullopt;
  const EqualizerState state = ControlsState(fit->controls);
  TellFit(request, "fitted", fit->target, state, err);
  return state;
}

}  // namespace veq
