#include "platform/dialog_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace veq {
namespace {

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The folder a file lies in, when it is one.
std::string FolderOf(const std::string& file) {
  if (file.empty()) return {};
  const QFileInfo info(QString::fromStdString(file));
  const QString folder = info.absolutePath();
  return QFileInfo(folder).isDir() ? folder.toStdString() : std::string();
}

std::string UserFolder() {
  // Qt reads the XDG user folders (user-dirs.dirs) for the music folder.
  const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  if (!music.isEmpty() && QFileInfo(music).isDir()) return music.toStdString();
  return QDir::homePath().toStdString();
}

}  // namespace

std::string DialogStartFolder(bool portable, const std::string& programFolder,
                              const std::string& source) {
  if (portable) return WithSlash(programFolder);
  const std::string sourceFolder = FolderOf(source);
  return WithSlash(sourceFolder.empty() ? UserFolder() : sourceFolder);
}

}  // namespace veq
