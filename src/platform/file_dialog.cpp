#include "platform/file_dialog.h"

#include <QFileDialog>
#include <utility>

#include "platform/event_loop.h"

namespace veq {
namespace {

FileDialogScript& Script() {
  static FileDialogScript script;
  return script;
}

std::optional<std::string> Show(DialogKind kind, const FileDialogRequest& request, QWidget* owner) {
  if (Script()) {
    std::optional<std::string> answer = Script()(kind, request);
    if (answer && answer->empty()) return std::nullopt;
    return answer;
  }

  QFileDialog dialog(owner, QString::fromStdString(request.title),
                     QString::fromStdString(request.initialFolder));
  dialog.setAcceptMode(kind == DialogKind::kSave ? QFileDialog::AcceptSave
                                                 : QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite,
                   kind == DialogKind::kSave && !request.confirmOverwrite);
  const QStringList filters = ToNameFilters(request.filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int index = request.filterIndex >= 1 && request.filterIndex <= filters.size()
                          ? request.filterIndex - 1
                          : 0;
    dialog.selectNameFilter(filters[index]);
  }
  if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));

  int result;
  {
    NestedLoopScope nested;
    result = dialog.exec();
  }
  if (result != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
  return chosen.front().toStdString();
}

}  // namespace

std::optional<std::string> ShowOpenDialog(const FileDialogRequest& request, QWidget* owner) {
  return Show(DialogKind::kOpen, request, owner);
}

std::optional<std::string> ShowSaveDialog(const FileDialogRequest& request, QWidget* owner) {
  return Show(DialogKind::kSave, request, owner);
}

void SetFileDialogScript(FileDialogScript script) {
  Script() = std::move(script);
}

QStringList ToNameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    QString patterns = parts[i + 1].trimmed();
    patterns.replace(';', ' ');
    const QString suffix = "(" + patterns + ")";
    filters << (description.endsWith(suffix) ? description : description + " " + suffix);
  }
  return filters;
}

}  // namespace veq
