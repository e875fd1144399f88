#include "ui/form3.h"

#include <QColor>
#include <QTimer>
#include <fstream>
#include <optional>

#include "jobs/program_folder.h"
#include "platform/appearance.h"
#include "platform/clipboard.h"
#include "platform/file_dialog.h"
#include "platform/program_icon.h"
#include "platform/twips.h"
#include "ui/app_state.h"

namespace veq {

namespace {

constexpr const char* kCaption = "FFmpeg Equalizer String";
constexpr const char* kCopyCaption = "Copy to Clipboard";
constexpr const char* kCopiedCaption = "Data On Clipboard";
constexpr int kMinimumOuterWidthTwips = 8820;
constexpr int kCaptionRestoreMs = 1500;

QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
               TwipsToPixels(height));
}

// The text as a Windows text box holds it: every line break is CR LF.
std::string WithCrLf(const QString& text) {
  QString crlf = text;
  crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return crlf.toStdString();
}

}  // namespace

Form3::Form3() : Window(nullptr, WindowKind::kSizableDialog) {
  setWindowTitle(kCaption);
  SetBackColor(*this, QColor(192, 192, 192));
  SetStartPosition(StartPosition::kCentreOwner);

  Text1 = new TextArea(this);
  Text1->setGeometry(TwipsRect(120, 120, 8295, 2895));

  struct ButtonDesign {
    int index;
    const char* caption;
    int left;
  };
  const ButtonDesign buttons[] = {{0, "Save As...", 240},
                                  {2, "List The Strings", 2040},
                                  {3, kCopyCaption, 3840},
                                  {1, "Close", 6600}};
  for (const auto& b : buttons) {
    Command1.Add(b.index, new Button(b.caption, this))
        .setGeometry(TwipsRect(b.left, 3240, 1695, 495));
  }

  Timer1 = new Timer(this, kCaptionRestoreMs);

  connect(Text1, &TextArea::Change, this, &Form3::Text1_Change);
  Command1.On(&Button::Click, [this](int index) { Command1_Click(index); });
  connect(Timer1, &Timer::Tick, this, &Form3::Timer1_Timer);
  connect(this, &Window::Resize, this, &Form3::Form_Resize);

  // Load: the timer waits for a listing; the icon is the program's, as on the main
  // window. The owner is attached when the window is shown.
  Timer1->SetEnabled(false);
  setWindowIcon(ProgramIcon());

  SetOuterSizeTwips(8580, 3810);
}

void Form3::SetEqText(const std::string& text) {
  Text1->SetFormattedText(QString::fromStdString(text));
}

void Form3::Form_Resize() {
  if (OuterWidthTwips() <= kMinimumOuterWidthTwips) SetOuterWidthTwips(kMinimumOuterWidthTwips);
  // A size that comes out negative is not applied; the box keeps the one it had.
  const int width = InnerWidth() - 20;
  const int height = InnerHeight() - 70;
  Text1->resize(width >= 0 ? width : Text1->width(), height >= 0 ? height : Text1->height());
  for (int i = 0; i <= 3; ++i) Command1[i].move(Command1[i].x(), Text1->height() + 20);
  Button& close = Command1[1];
  close.move(InnerWidth() - 20 - close.width(), close.y());
}

void Form3::Text1_Change() {
  Button& copy = Command1[3];
  if (copy.text() == kCopiedCaption) copy.setText(kCopyCaption);
}

void Form3::Command1_Click(int index) {
  switch (index) {
    case 0:
      SaveTextAs();
      break;
    case 1:
      Unload();
      break;
    case 2:
      ListIndividualStrings();
      break;
    case 3:
      ClearClipboard();
      PutClipboardText(Text1->toPlainText());
      Command1[3].setText(kCopiedCaption);
      break;
    default:
      break;
  }
}

void Form3::SaveTextAs() {
  FileDialogRequest request;
  request.title = "Save As";
  request.filter = "Text Files (*.txt)|*.txt|All File Types (*.*)|*.*";
  request.filterIndex = 1;
  request.initialFolder = ProgramFolder() + "/";
  const std::optional<std::string> path = ShowSaveDialog(request, this);
  if (!path || path->empty()) return;
  // A file that cannot be created or written is skipped without a word.
  std::ofstream out(*path, std::ios::binary | std::ios::trunc);
  out << WithCrLf(Text1->toPlainText()) << "\r\n";
}

void Form3::ListIndividualStrings() {
  if (Text1->toPlainText().isEmpty()) return;
  Text1->setFocus();
  Text1->CaretToStart();
  Command1[0].setEnabled(false);
  Text1->setEnabled(false);
  // The caption paints before the text is rebuilt, at the event loop's next turn.
  setWindowTitle("Working...");
  QTimer::singleShot(0, this, [this] {
    // The text as it is then: an EQ string written meanwhile is the one listed.
    QString text = Text1->toPlainText();
    text.replace(QLatin1Char(','), QLatin1Char('\n'));
    Text1->setPlainText(text);
    Text1->setEnabled(true);
    Command1[0].setEnabled(true);
    setWindowTitle("Done.");
    Timer1->SetEnabled(true);
  });
}

void Form3::Timer1_Timer() {
  setWindowTitle(kCaption);
  Timer1->SetEnabled(false);
}

Form3* LoadForm3() {
  QPointer<Form3>& form = App().form3;
  if (!form || form->IsUnloaded()) form = new Form3();
  return form;
}

void UnloadForm3() {
  QPointer<Form3>& form = App().form3;
  if (form) form->Unload();
}

void ShowForm3(QWidget* owner) {
  Form3* form = LoadForm3();
  QWidget* top = owner != nullptr ? owner->window() : nullptr;
  if (top != nullptr && form->parentWidget() != top) {
    // Owned by the main window: stays above it and has no task bar entry of its own.
    form->setParent(top, form->windowFlags());
    form->setWindowIcon(top->windowIcon());
  }
  form->ShowModeless();
}

}  // namespace veq
