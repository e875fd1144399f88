#include "ui/form3.h"

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <fstream>
#include <optional>

#include "core/status_texts.h"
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
constexpr int kMinimumOuterWidthTwips = 8820;
constexpr int kCaptionRestoreMs = 1500;

QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
               TwipsToPixels(height));
}

// The text as a Windows text box holds it: every line break is CR LF.
std::string WithCrLf(const std::string& text) {
  std::string crlf;
  crlf.reserve(text.size() + text.size() / 32);
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

}  // namespace

Form3::Form3(EqualizerModel& model) : Window(nullptr, WindowKind::kSizableDialog), model_(model) {
  setWindowTitle(kCaption);
  SetBackColor(*this, QColor(192, 192, 192));
  SetStartPosition(StartPosition::kCentreOwner);

  Text1 = new TextArea(this);
  Text1->setObjectName("Text1");
  Text1->setGeometry(TwipsRect(120, 120, 8295, 2895));

  struct ButtonDesign {
    int index;
    const char* caption;
    int left;
  };
  const ButtonDesign buttons[] = {{0, "Save As...", 240},
                                  {2, "List The Strings", 2040},
                                  {3, kCopyToClipboardCaption.data(), 3840},
                                  {1, "Close", 6600}};
  for (const auto& b : buttons) {
    auto* button = new QPushButton(b.caption, this);
    button->setObjectName(QString("Command1(%1)").arg(b.index));
    button->setGeometry(TwipsRect(b.left, 3240, 1695, 495));
    connect(button, &QPushButton::clicked, this,
            [this, index = b.index] { Command1_Click(index); });
    command1_[b.index] = button;
  }

  // The timer waits for a listing.
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setSingleShot(true);
  Timer1->setInterval(kCaptionRestoreMs);

  connect(Text1, &TextArea::Change, this, &Form3::Text1_Change);
  connect(Timer1, &QTimer::timeout, this, &Form3::Timer1_Timer);
  connect(this, &Window::Resize, this, &Form3::Form_Resize);
  connect(this, &Window::Unloading, this, [this] {
    Timer1->stop();
    model_.CloseEqWindow();
  });

  // The icon is the program's, as on the main window. The owner is attached when the window
  // is shown.
  setWindowIcon(ProgramIcon());
  SetOuterSizeTwips(8580, 3810);

  ShowText();
  Command1(3).setText(QString::fromStdString(model_.Text(ViewText::kEqWindowCopyButton)));
}

void Form3::ShowChanges(const EqualizerChanges& changes) {
  if (IsUnloaded()) return;
  if (changes.eqWindowText && !editing_) ShowText();
  if (changes.Text(ViewText::kEqWindowCopyButton)) {
    Command1(3).setText(QString::fromStdString(model_.Text(ViewText::kEqWindowCopyButton)));
  }
}

void Form3::ShowText() {
  showing_ = true;
  Text1->SetFormattedText(QString::fromStdString(model_.EqWindowText()));
  showing_ = false;
}

void Form3::Form_Resize() {
  if (OuterWidthTwips() <= kMinimumOuterWidthTwips) SetOuterWidthTwips(kMinimumOuterWidthTwips);
  // A size that comes out negative is not applied; the box keeps the one it had.
  const int width = InnerWidth() - 20;
  const int height = InnerHeight() - 70;
  Text1->resize(width >= 0 ? width : Text1->width(), height >= 0 ? height : Text1->height());
  for (QPushButton* button : command1_) button->move(button->x(), Text1->height() + 20);
  QPushButton& close = Command1(1);
  close.move(InnerWidth() - 20 - close.width(), close.y());
}

void Form3::Text1_Change() {
  // Typed text is the user's edit; the model's own text is only being shown.
  if (showing_ || IsUnloaded()) return;
  editing_ = true;
  model_.EditEqWindowText(Text1->toPlainText().toStdString());
  editing_ = false;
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
      CopyText();
      break;
    default:
      break;
  }
}

void Form3::CopyText() {
  ClearClipboard();
  PutClipboardText(QString::fromStdString(model_.EqWindowText()));
  model_.CopyEqWindowText();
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
  out << WithCrLf(model_.EqWindowText()) << "\r\n";
}

void Form3::ListIndividualStrings() {
  if (model_.EqWindowText().empty()) return;
  Text1->setFocus();
  Text1->CaretToStart();
  Command1(0).setEnabled(false);
  Text1->setEnabled(false);
  // The caption paints before the text is rebuilt, at the event loop's next turn.
  setWindowTitle("Working...");
  QTimer::singleShot(0, this, [this] {
    // Closed meanwhile: its text has gone with it.
    if (IsUnloaded()) return;
    // The text as it is then: an EQ string rebuilt meanwhile is the one listed.
    QString text = QString::fromStdString(model_.EqWindowText());
    text.replace(QLatin1Char(','), QLatin1Char('\n'));
    showing_ = true;
    Text1->setPlainText(text);
    showing_ = false;
    editing_ = true;
    model_.EditEqWindowText(text.toStdString());
    editing_ = false;
    Text1->setEnabled(true);
    Command1(0).setEnabled(true);
    setWindowTitle("Done.");
    // A count already running goes on.
    if (!Timer1->isActive()) Timer1->start();
  });
}

void Form3::Timer1_Timer() {
  setWindowTitle(kCaption);
}

Form3* LoadForm3(EqualizerModel& model) {
  QPointer<Form3>& form = App().form3;
  if (!form || form->IsUnloaded()) form = new Form3(model);
  return form;
}

void UnloadForm3() {
  QPointer<Form3>& form = App().form3;
  if (form) form->Unload();
}

void ShowForm3(QWidget* owner, EqualizerModel& model) {
  Form3* form = LoadForm3(model);
  QWidget* top = owner != nullptr ? owner->window() : nullptr;
  if (top != nullptr && form->parentWidget() != top) {
    // Owned by the main window: stays above it and has no task bar entry of its own.
    form->setParent(top, form->windowFlags());
    form->setWindowIcon(top->windowIcon());
  }
  form->ShowModeless();
}

void ShowEqWindowChanges(EqualizerModel& model, const EqualizerChanges& changes) {
  const QPointer<Form3>& form = App().form3;
  if (form && !form->IsUnloaded()) {
    form->ShowChanges(changes);
  } else if (changes.eqWindowText && !model.EqWindowText().empty()) {
    LoadForm3(model);
  }
}

}  // namespace veq
