// Files dropped on the main window: a source opens as Open Source opens it, a target curve
// (Equalizer APO or GraphicEQ text) is imported.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <string>
#include <vector>

#include "core/target_reader.h"
#include "jobs/target_file.h"
#include "ui/form1.h"
#include "ui/save_as.h"

namespace veq {
namespace {

// The local files among what is dragged, in their order.
std::vector<std::string> DroppedFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
      files.push_back(url.toLocalFile().toStdString());
    }
  }
  return files;
}

std::string NameOf(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

// A small text that reads as a curve of another equalizer.
bool IsTargetFile(const std::string& path) {
  const TargetFileText content = ReadTargetFile(path);
  return content.error.empty() && ReadTarget(content.text).target.has_value();
}

}  // namespace

void Form1::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
  const std::vector<std::string> files = DroppedFiles(event->mimeData());
  if (files.empty()) return;
  event->acceptProposedAction();
  const std::string& first = files.front();
  if (IsTargetFile(first)) {
    ImportCurve(first);
    return;
  }
  // A folder or a device is no source: the one there stays.
  if (!QFileInfo(QString::fromStdString(first)).isFile()) {
    ShowStatusNote(
        {NameOf(first) + ": not a file", first + " is not a file; the source is as it was.", true});
    return;
  }
  OpenSource(first);
  // Whether the source holds audio is known once its probe has read it.
  WhenProbed([this, first, dropped = files.size()] {
    std::optional<SourceFile> source;
    if (const std::string problem = SourceProblem(App(), source); !problem.empty()) {
      ShowStatusNote({NameOf(first) + ": " + problem, first + ": " + problem, true});
    } else if (dropped > 1) {
      const std::string count = std::to_string(dropped);
      ShowStatusNote({count + " files dropped: opened the first, " + NameOf(first),
                      "Only one source is open at a time: " + first + " is open, the other " +
                          std::to_string(dropped - 1) + " were left alone."});
    }
  });
}

}  // namespace veq
