#pragma once

#include <QStringList>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace veq {

// What the program asks of an open or save dialog.
struct FileDialogRequest {
  std::string title;
  // Pairs of description and pattern, all separated by "|":
  // "WAV Files (*.wav)|*.wav|All Files (*.*)|*.*". Several patterns in one pair are
  // separated by ";".
  std::string filter;
  int filterIndex = 1;  // 1-based pair preselected; out of range selects the first
  std::string initialFolder;
  std::string fileName;  // initial file name, may be empty
  // Save dialogs only: ask before an existing file is replaced.
  bool confirmOverwrite = true;
};

enum class DialogKind { kOpen, kSave };

// Shows the dialog and blocks until it is closed (the other windows keep painting). The
// result is the chosen path, or nothing when the dialog was cancelled or returned an empty
// name. The open dialog also accepts a name of a file that does not exist; neither dialog
// adds an extension to a typed name.
std::optional<std::string> ShowOpenDialog(const FileDialogRequest& request,
                                          QWidget* owner = nullptr);
std::optional<std::string> ShowSaveDialog(const FileDialogRequest& request,
                                          QWidget* owner = nullptr);

// Test seam: while a script is set, the dialogs are not shown; the script receives each
// request and answers in the dialog's place. An empty function restores the real dialogs.
// The program itself never sets one.
using FileDialogScript =
    std::function<std::optional<std::string>(DialogKind, const FileDialogRequest&)>;
void SetFileDialogScript(FileDialogScript script);

// The request's filter as Qt name filters: "WAV Files (*.wav)" for "WAV Files (*.wav)|*.wav";
// a description that does not end in its patterns gets them appended in parentheses.
QStringList ToNameFilters(const std::string& filter);

}  // namespace veq
