#include "ui/form1.h"

#include <QColor>

#include "core/eq_string_builder.h"
#include "core/tone_settings.h"
#include "platform/appearance.h"
#include "platform/program_icon.h"
#include "ui/app_state.h"
#include "ui/band_panel_commands.h"
#include "ui/form3.h"

namespace veq {
namespace {

// The window keeps this outer size whatever the user drags.
constexpr int kOuterWidthTwips = 17550;
constexpr int kOuterHeightTwips = 5415;

}  // namespace

Form1::Form1() : Window(nullptr, WindowKind::kMain) {
  SetBackColor(*this, QColor(128, 128, 128));
  setWindowIcon(ProgramIcon());
  SetStartPosition(StartPosition::kCentreScreen);
  SetOuterSizeTwips(kOuterWidthTwips, kOuterHeightTwips);

  BuildBandPanel();
  BuildCommandPanel();
  BuildOptionsPanel();
  BuildStatusStrip();
  BuildFormControls();
  Picture1(0).SetBackgroundPainter(
      [this](QPainter& painter, const QRect& dirty) { PaintResponseCurve(painter, dirty); });
  // Designed values raise no events; handlers take over from here.
  WireHandlers();
  commands_ = new BandPanelCommands(*this);
  setAcceptDrops(true);
  Form_Load();
}

void Form1::WireHandlers() {
  connect(this, &Window::Resize, this, &Form1::Form_Resize);
  connect(this, &Surface::MouseMove, this, &Form1::Form_MouseMove);

  command1_.On(&Button::Click, [this](int i) { Command1_Click(i); });
  option1_.On(&OptionButton::Click, [this](int i) { Option1_Click(i); });
  // Every way of closing the main window ends the program; a close is never cancelled.
  connect(this, &Window::Unloading, this, &Form1::CleanUnload);

  slider1_.On(&Slider::Scroll, [this](int i) { Slider1_Change(i); });
  slider1_.On(&Slider::Change, [this](int i) { Slider1_Change(i); });
  slider1_.On(&Slider::MouseMove, [this](int i) { Slider1_MouseMove(i); });
  connect(slider2_, &Slider::Scroll, this, &Form1::Slider2_Change);
  connect(slider2_, &Slider::Change, this, &Form1::Slider2_Change);
  connect(slider2_, &Slider::MouseMove, this, &Form1::Slider2_MouseMove);
  connect(slider3_, &Slider::Scroll, this, &Form1::Slider3_Change);
  connect(slider3_, &Slider::Change, this, &Form1::Slider3_Change);

  label4_.On(&Label::MouseUp, [this](int i) { Label4_MouseUp(i); });
  label4_.On(&Label::MouseMove, [this](int i) { Label4_MouseMove(i); });
  option2_.On(&OptionButton::Click, [this](int i) { Option2_Click(i); });
  option3_.On(&OptionButton::Click, [this](int i) { Option3_Click(i); });
  option3_.On(&OptionButton::MouseMove, [this](int i) { Option3_MouseMove(i); });
  connect(check1_, &CheckBox::Click, this, &Form1::Check1_Click);

  picture1_.On(&Surface::MouseMove, [this](int i) { Picture1_MouseMove(i); });
  connect(picture4_, &Surface::MouseMove, this, &Form1::Picture4_MouseMove);
  connect(text1_, &TextBox::MouseMove, this, &Form1::Text1_MouseMove);

  connect(timer3_, &Timer::Tick, this, &Form1::Timer3_Timer);
}

void Form1::Form_Load() {
  SetSliderTipActive(Slider2(), 0);
  SetSliderTipActive(Slider3(), 0);
  Slider2_Change();
}

void Form1::Form_Resize() {
  if (isMinimized()) {
    App().MainWindowMinimized = true;
    return;
  }
  App().MainWindowMinimized = false;
  SetOuterSizeTwips(kOuterWidthTwips, kOuterHeightTwips);
}

void Form1::Slider1_Change(int index) {
  veq::Slider1_Change(App().state, *this, index);
  SettingsChanged();
}

void Form1::Slider2_Change() {
  veq::Slider2_Change(App().state, *this);
  FollowPreview();
  SettingsChanged();
}

void Form1::Slider3_Change() {
  veq::Slider3_Change(App().state, *this);
  SettingsChanged();
}

void Form1::Label4_MouseUp(int index) {
  veq::Label4_MouseUp(App().state, *this, index);
}

void Form1::Option2_Click(int index) {
  veq::Option2_Click(App().state, *this, index);
  // The scale changes even when no band moves.
  ResponseChanged();
  SettingsChanged();
}

void Form1::Option3_Click(int index) {
  veq::Option3_Click(App().state, *this, index);
  ClearStatusNote();  // the low cut shows in the chain only at its next rebuild
  // The player follows the option at once.
  FollowPreview();
  SettingsChanged();
}

int Form1::BandSliderCount() const {
  return slider1_.Count();
}

int Form1::BandSliderValue(int index) const {
  return Slider1(index).value();
}

int Form1::BandSliderMin(int index) const {
  return Slider1(index).minimum();
}

void Form1::SetBandSliderValue(int index, int value) {
  Slider1(index).setValue(value);
}

void Form1::SetBandSliderMax(int index, int value) {
  Slider1(index).setMaximum(value);
}

void Form1::SetBandSliderMin(int index, int value) {
  Slider1(index).setMinimum(value);
}

void Form1::SetBandSliderTickSpacing(int index, int spacing) {
  Slider1(index).setTickInterval(spacing);
}

int Form1::GainSliderValue() const {
  return Slider2().value();
}

void Form1::SetGainSliderValue(int value) {
  Slider2().setValue(value);
}

int Form1::BandWidthSliderValue() const {
  return Slider3().value();
}

void Form1::SetBandLabelText(int index, const std::string& text) {
  if (label1_.Contains(index)) Label1(index).SetCaption(QString::fromStdString(text));
}

Label* Form1::CaptionLabel(Caption which) const {
  switch (which) {
    case Caption::ScaleTop:
      return &Label2(0);
    case Caption::ScaleBottom:
      return &Label2(1);
    case Caption::RangeStatus:
      return &Label7(kRangeStatus);
    case Caption::LowCutStatus:
      return &Label7(kLowCutStatus);
    case Caption::GainStatus:
      return &Label7(kGainStatus);
    case Caption::BandWidthStatus:
      return &Label7(kBandWidthStatus);
    case Caption::BandWidthReadout:
      return &Label8(3);
    case Caption::GainReadout:
      return &Label4(3);
    case Caption::ClipboardButton:
      break;
  }
  return nullptr;
}

std::string Form1::CaptionText(Caption which) const {
  if (which == Caption::ClipboardButton) return Command1(kCopyEqString).text().toStdString();
  const Label* label = CaptionLabel(which);
  return label ? label->Caption().toStdString() : std::string();
}

void Form1::SetCaptionText(Caption which, const std::string& text) {
  const QString caption = QString::fromStdString(text);
  if (which == Caption::ClipboardButton) {
    Command1(kCopyEqString).setText(caption);
  } else if (Label* label = CaptionLabel(which)) {
    label->SetCaption(caption);
  }
}

void Form1::SetEqWindowText(const std::string& text) {
  LoadForm3()->SetEqText(text);
  // A rebuild clears the text and then writes the new EQ string: from then on it is the
  // chain the tools run.
  if (text.empty()) return;
  builtChain_ = ModelEqString(text, App().state.MasterGain);
  ResponseChanged();
  FollowPreview();
}

}  // namespace veq
