#include "core/settings_export.h"

#include <cmath>

namespace veq {

std::optional<ExportFormat> ReadExportFormat(std::string_view name) {
  if (name == "apo") return ExportFormat::Apo;
  if (name == "graphiceq") return ExportFormat::GraphicEq;
  if (name == "easyeffects") return ExportFormat::EasyEffects;
  return std::nullopt;
}

std::string ExportProblem(const ChainModel& chain) {
  if (chain.masterGain == 0) return "its gain is 0, which silences it";
  if (!std::isfinite(chain.masterGain)) return "its gain is not a number";
  return {};
}

std::string ExportSettings(const ChainModel& chain, int sampleRate, ExportFormat format) {
  switch (format) {
    case ExportFormat::GraphicEq:
      return GraphicEqLine(chain, sampleRate);
    case ExportFormat::EasyEffects:
      return EasyEffectsPreset(chain, sampleRate);
    case ExportFormat::Apo:
      break;
  }
  return ApoConfiguration(chain, sampleRate);
}

}  // namespace veq
