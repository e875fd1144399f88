#include "cli/curve_import.h"

#include <cmath>
#include <string>

#include "jobs/target_file.h"
#include "core/curve_fit.h"
#include "core/fit_error.h"
#include "core/number_text.h"
#include "core/target_reader.h"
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

}  // namespace

int ImportCurve(const CliRequest& request, const PresetFileLocation& presetFile,
                std::ostream& err) {
  const std::string& file = request.targetFile;
  const TargetFileText content = ReadTargetFile(file);
  if (!content.error.empty()) {
    err << kPrefix << file << ": " << content.error << std::endl;
    return 1;
  }
  const TargetRead read = ReadTarget(content.text);
  for (const std::string& skipped : read.skipped) err << kPrefix << file << ": " << skipped << '\n';
  if (!read.target) {
    err << kPrefix << file << ": " << DescribeRefusal(*read.refusal) << std::endl;
    return 1;
  }

  FitOptions options;
  options.sampleRate = request.sampleRate;
  const CurveFit fit = FitTarget(*read.target, options);
  const PresetSaveResult saved = SaveControlsAsPreset(request.preset, fit.controls, presetFile);
  if (!saved.saved) {
    err << kPrefix << "preset " << request.preset << " not saved in " << saved.file << ": "
        << saved.reason << std::endl;
    return 1;
  }
  // What the preset now holds, loaded back as a click on it loads it.
  const EqualizerState state = SelectedPresetState(request.preset, presetFile);
  const FitError error =
      MeasureFit(ModelEqString(state.EqString, state.MasterGain), *read.target, request.sampleRate);
  err << kPrefix << file << " fitted into preset " << request.preset << " (bandwidth "
      << state.BandWidth << ", gain " << ShortestDecimal(state.MasterGain * 100)
      << "%): " << DescribeFitError(error) << ", " << Span(request.sampleRate) << std::endl;
  return 0;
}

}  // namespace veq
