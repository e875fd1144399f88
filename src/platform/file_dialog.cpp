#include "platform/file_dialog.h"

#include <QFileDialog>
#include <utility>
#include <vector>

namespace veq {
namespace {

FileDialogScript& Script() {
  static FileDialogScript script;
  return script;
}

int openDialogs = 0;

std::vector<std::function<void()>>& ActionsAfterDialogs() {
  static std::vector<std::function<void()>> actions;
  return actions;
}

// Counts a dialog's own event loop for as long as it runs.
class OpenDialogScope {
 public:
  OpenDialogScope() { ++openDialogs; }
  ~OpenDialogScope() {
    if (--openDialogs > 0) return;
    std::vector<std::function<void()>> actions;
    actions.swap(ActionsAfterDialogs());
    for (auto& action : actions) action();
  }
  OpenDialogScope(const OpenDialogScope&) = delete;
  OpenDialogScope& operator=(const OpenDialogScope&) = delete;
};

// Qt's rule for a default suffix: a file name without any "." gets one.
std::string WithExtension(const std::string& path, const std::string& extension) {
  const size_t nameStart = path.find_last_of('/') + 1;  // npos + 1 is 0
  if (extension.empty() || path.find('.', nameStart) != std::string::npos) return path;
  return path + "." + extension;
}

std::optional<FileDialogAnswer> Show(DialogKind kind, const FileDialogRequest& request,
                                     QWidget* owner) {
  const bool addExtension = kind == DialogKind::kSave && request.addFilterExtension;
  if (Script()) {
    std::optional<FileDialogAnswer> answer = Script()(kind, request);
    if (!answer || answer->path.empty()) return std::nullopt;
    const int chosen = answer->filterIndex != 0 ? answer->filterIndex : request.filterIndex;
    if (!addExtension) return FileDialogAnswer(answer->path, chosen);
    return FileDialogAnswer(WithExtension(answer->path, FilterExtension(request.filter, chosen)),
                            chosen);
  }

  QFileDialog dialog(owner, QString::fromStdString(request.title),
                     QString::fromStdString(request.initialFolder));
  dialog.setAcceptMode(kind == DialogKind::kSave ? QFileDialog::AcceptSave
                                                 : QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite,
                   kind == DialogKind::kSave && !request.confirmOverwrite);
  const QStringList filters = ToNameFilters(request.filter);
  if (addExtension) {
    // The dialog adds the chosen filter's extension itself, so that it asks about the file
    // that will be written before it is replaced.
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, &request, filters](const QString& chosen) {
          const int index = static_cast<int>(filters.indexOf(chosen)) + 1;
          dialog.setDefaultSuffix(QString::fromStdString(FilterExtension(request.filter, index)));
        });
  }
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int index = request.filterIndex >= 1 && request.filterIndex <= filters.size()
                          ? request.filterIndex - 1
                          : 0;
    dialog.selectNameFilter(filters[index]);
    if (addExtension) {
      dialog.setDefaultSuffix(QString::fromStdString(FilterExtension(request.filter, index + 1)));
    }
  }
  if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));

  int result;
  {
    const OpenDialogScope open;
    result = dialog.exec();
  }
  if (result != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
  return FileDialogAnswer(chosen.front().toStdString(),
                          static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1);
}

std::optional<std::string> PathOf(const std::optional<FileDialogAnswer>& answer) {
  if (!answer) return std::nullopt;
  return answer->path;
}

}  // namespace

std::optional<std::string> ShowOpenDialog(const FileDialogRequest& request, QWidget* owner) {
  return PathOf(Show(DialogKind::kOpen, request, owner));
}

std::optional<std::string> ShowSaveDialog(const FileDialogRequest& request, QWidget* owner) {
  return PathOf(Show(DialogKind::kSave, request, owner));
}

std::optional<FileDialogAnswer> ShowSaveDialogWithFilter(const FileDialogRequest& request,
                                                         QWidget* owner) {
  return Show(DialogKind::kSave, request, owner);
}

void RunWhenNoFileDialogIsOpen(std::function<void()> action) {
  if (openDialogs == 0) {
    action();
    return;
  }
  ActionsAfterDialogs().push_back(std::move(action));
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

std::string FilterExtension(const std::string& filter, int filterIndex) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  const qsizetype at = 2 * (static_cast<qsizetype>(filterIndex) - 1) + 1;
  if (filterIndex < 1 || at >= parts.size()) return {};
  const QString first = parts[at].split(';').front().trimmed();
  if (!first.startsWith("*.")) return {};
  const QString extension = first.mid(2);
  const bool plain = !extension.isEmpty() && !extension.contains('*') && !extension.contains('?');
  return plain ? extension.toStdString() : std::string();
}

}  // namespace veq
