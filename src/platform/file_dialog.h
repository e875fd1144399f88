#pragma once

#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <utility>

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
  // Save dialogs only: a file name without any "." gets the extension of the filter chosen
  // when the dialog closed ("name" with "WAV Files (*.wav)|*.wav" gives "name.wav"); a
  // filter whose first pattern has no plain extension ("*.*") adds none.
  bool addFilterExtension = false;
};

// What a dialog returned: the path, and the 1-based filter pair chosen when it closed
// (0: the request's filterIndex).
struct FileDialogAnswer {
  // Implicit, so that a script may answer with a path alone.
  FileDialogAnswer(std::string chosenPath, int chosenFilter = 0)
      : path(std::move(chosenPath)), filterIndex(chosenFilter) {}
  std::string path;
  int filterIndex;
};

enum class DialogKind { kOpen, kSave };

// Shows the dialog and blocks until it is closed (the other windows keep painting). The
// result is the chosen path, or nothing when the dialog was cancelled or returned an empty
// name. The open dialog also accepts a name of a file that does not exist; a typed name
// gets no extension unless the save request asks for the filter's (addFilterExtension).
std::optional<std::string> ShowOpenDialog(const FileDialogRequest& request,
                                          QWidget* owner = nullptr);
std::optional<std::string> ShowSaveDialog(const FileDialogRequest& request,
                                          QWidget* owner = nullptr);
// The save dialog with the filter pair chosen as it closed, for a choice of formats.
std::optional<FileDialogAnswer> ShowSaveDialogWithFilter(const FileDialogRequest& request,
                                                         QWidget* owner = nullptr);

// A dialog shown for real runs Qt's own event loop until it closes: timers, a tool's output and
// the end signals are handled inside it, beneath the handler that opened the dialog. Runs the
// action at once when no such dialog is open, else once the last one has closed, in the order
// the actions were given. Window::Unload destroys a window so: one unloaded while a dialog is
// open outlives the handler that opened the dialog.
void RunWhenNoFileDialogIsOpen(std::function<void()> action);

// Test seam: while a script is set, the dialogs are not shown; the script receives each
// request and answers in the dialog's place: a path (the preselected filter stays chosen)
// or a FileDialogAnswer with the filter the user chose. An empty function restores the
// real dialogs. The program itself never sets one.
using FileDialogScript =
    std::function<std::optional<FileDialogAnswer>(DialogKind, const FileDialogRequest&)>;
void SetFileDialogScript(FileDialogScript script);

// The request's filter as Qt name filters: "WAV Files (*.wav)" for "WAV Files (*.wav)|*.wav";
// a description that does not end in its patterns gets them appended in parentheses.
QStringList ToNameFilters(const std::string& filter);

// The extension of the 1-based filter pair's first pattern: "wav" for "*.wav"; empty for
// "*.*", "*" or a pair that does not exist.
std::string FilterExtension(const std::string& filter, int filterIndex);

}  // namespace veq
