// The main window's curves of other equalizers: a target read from a file and fitted into the
// controls, and the settings written for Equalizer APO, AutoEq's GraphicEQ or EasyEffects.
#include <sys/stat.h>

#include <QFileInfo>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "core/curve_fit.h"
#include "core/eq_chain.h"
#include "core/fit_error.h"
#include "core/settings_export.h"
#include "core/target_reader.h"
#include "jobs/program_folder.h"
#include "jobs/target_file.h"
#include "platform/file_dialog.h"
#include "presets/file_replace.h"
#include "ui/dialog_folder.h"
#include "ui/form1.h"

namespace veq {
namespace {

// The export dialog's formats, in its filter's order.
constexpr ExportFormat kExportFormats[] = {ExportFormat::Apo, ExportFormat::GraphicEq,
                                           ExportFormat::EasyEffects};

std::string NameOf(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

// The chain the settings give now, as the tools would run it.
ChainModel ChainNow(const EqualizerModel& model) {
  return ToChainModel(ChainFilters(model.CurrentChain()), model.MasterGain());
}

// Writes the whole text, replacing a file the user chose to replace; why not, or empty.
std::string WriteWhole(const std::string& path, const std::string& text) {
  struct stat status {};
  const bool exists = lstat(path.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) return "it is a folder";
  const FileReplaceResult written =
      exists ? ReplaceFileContent(path, text) : WriteNewFile(path, text);
  return written.replaced ? std::string() : written.reason;
}

}  // namespace

void Form1::ImportCurveFile() {
  FileDialogRequest request;
  request.title = "Import Curve";
  request.filter = "Equalizer APO and GraphicEQ Files (*.txt)|*.txt|All Files (*.*)|*.*";
  request.filterIndex = 1;
  request.initialFolder = DialogFolder();
  const std::optional<std::string> chosen = ShowOpenDialog(request, this);
  if (chosen && !chosen->empty()) ImportCurve(*chosen);
}

void Form1::ImportCurve(const std::string& path) {
  const std::string name = NameOf(path);
  const TargetFileText content = ReadTargetFile(path);
  if (!content.error.empty()) {
    ShowStatusNote({"Curve not imported: " + content.error, path + ": " + content.error, true});
    return;
  }
  const TargetRead read = ReadTarget(content.text);
  if (!read.target) {
    const std::string reason = DescribeRefusal(*read.refusal);
    ShowStatusNote({"Curve not imported: " + reason, path + ": " + reason, true});
    return;
  }
  FitOptions options;
  options.rangeMode = model_.RangeMode();
  options.lowCutMode = model_.LowCutMode();
  options.sampleRate = OutputSampleRate();
  const CurveFit fit = FitTarget(*read.target, options);
  // One step of the history, the bands updated as the user's moves would update them.
  SettingsSnapshot fitted;
  fitted.controls = fit.controls;
  ApplySnapshot(fitted, false);
  shownTarget_ = *read.target;
  curveDirty_ = true;
  RefreshResponseCurve();

  const FitError error = MeasureFit(ChainNow(model_), *read.target, OutputSampleRate());
  std::string detail = "Fitted " + path + ": " + DescribeFitError(error) + ".";
  for (const std::string& skipped : read.skipped) detail += " Skipped " + skipped + ".";
  ShowStatusNote({"Imported " + name + ": " + DescribeFitError(error), detail});
}

void Form1::ExportSettingsFile() {
  const ChainModel chain = ChainNow(model_);
  if (const std::string problem = ExportProblem(chain); !problem.empty()) {
    ShowStatusNote({"Settings not exported: " + problem, problem, true});
    return;
  }
  FileDialogRequest request;
  request.title = "Export Settings";
  request.filter =
      "Equalizer APO Configuration (*.txt)|*.txt|GraphicEQ Line (*.txt)|*.txt|EasyEffects "
      "Preset (*.json)|*.json";
  request.filterIndex = 1;
  request.initialFolder = DialogFolder();
  request.confirmOverwrite = true;
  request.addFilterExtension = true;
  const std::optional<FileDialogAnswer> chosen = ShowSaveDialogWithFilter(request, this);
  if (!chosen || chosen->path.empty()) return;
  const int index = chosen->filterIndex >= 1 && chosen->filterIndex <= 3 ? chosen->filterIndex : 1;
  const std::string text = ExportSettings(chain, OutputSampleRate(), kExportFormats[index - 1]);
  if (const std::string reason = WriteWhole(chosen->path, text); !reason.empty()) {
    ShowStatusNote({"Settings not exported: " + reason,
                    "Not written to " + chosen->path + " (" + reason + ").", true});
    return;
  }
  ShowStatusNote({"Settings exported to " + NameOf(chosen->path), "Written to " + chosen->path});
}

QPainterPath Form1::ShownTargetPath() const {
  if (!shownTarget_ || curveSamples_.empty()) return {};
  // The target at the curve's level: its mean over the band columns' span meets the curve's,
  // as the fit leaves the level to the gain.
  const ChainModel chain = model_.OutputChain();
  const int rate = curvePlace_.sampleRate;
  std::vector<double> frequencies;
  for (const CurveColumn& column : curvePlace_.columns) frequencies.push_back(column.frequencyHz);
  if (frequencies.size() < 2) return {};
  double offset = 0;
  for (double f : frequencies)
    offset += ResponseDb(chain, f, rate) - TargetDb(*shownTarget_, f, rate);
  offset /= static_cast<double>(frequencies.size());
  const CurveScale& scale = curveScale_;
  const auto yOf = [&scale](double db) {
    const double clamped = std::clamp(db, -scale.limitDb, scale.limitDb);
    return scale.topY +
           (scale.limitDb - clamped) / (2 * scale.limitDb) * (scale.bottomY - scale.topY);
  };
  QPainterPath path;
  for (std::size_t i = 0; i < frequencies.size(); ++i) {
    const QPointF point(curvePlace_.columns[i].x,
                        yOf(TargetDb(*shownTarget_, frequencies[i], rate) + offset));
    if (i == 0) {
      path.moveTo(point);
    } else {
      path.lineTo(point);
    }
  }
  return path;
}

}  // namespace veq
