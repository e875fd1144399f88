#include "ui/form1.h"

#include <QButtonGroup>
#include <QColor>

#include "core/band_table.h"
#include "core/equalizer_state.h"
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
  model_.SetObserver([this](const EqualizerChanges& changes) { ShowChanges(changes); });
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
  // The option groups tell the user's clicks, also on the selected option; selecting an
  // option to show the model tells nothing.
  connect(OptionGroup(option1_), &QButtonGroup::idClicked, this, &Form1::Option1_Click);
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
  connect(OptionGroup(option2_), &QButtonGroup::idClicked, this, &Form1::Option2_Click);
  connect(OptionGroup(option3_), &QButtonGroup::idClicked, this, &Form1::Option3_Click);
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
  ShowModel();
}

void Form1::Form_Resize() {
  if (isMinimized()) {
    App().MainWindowMinimized = true;
    return;
  }
  App().MainWindowMinimized = false;
  SetOuterSizeTwips(kOuterWidthTwips, kOuterHeightTwips);
}

// The controls' handling: each hands its intent to the model, unless the control was set to
// show the model.

void Form1::Slider1_Change(int index) {
  if (!showing_) model_.MoveBand(index, Slider1(index).value());
}

void Form1::Slider2_Change() {
  if (!showing_) model_.SetGain(Slider2().value());
}

void Form1::Slider3_Change() {
  if (!showing_) model_.SetBandWidth(Slider3().value());
}

void Form1::Label4_MouseUp(int index) {
  model_.ClickGainLabel(index);
}

void Form1::Option2_Click(int index) {
  model_.ChooseRange(index);
}

void Form1::Option3_Click(int index) {
  model_.ChooseLowCut(index);
}

QButtonGroup* Form1::OptionGroup(const ControlArray<OptionButton>& options) {
  auto* group = new QButtonGroup(this);
  for (const auto& [index, option] : options) group->addButton(option, index);
  return group;
}

void Form1::ShowStatusNote(StatusNote note) {
  model_.ShowNote(std::move(note));
}

PresetFileLocation Form1::PresetFile() const {
  return {App().state.PresetFilePath, App().state.PresetStartingFile};
}

// Showing the model.

void Form1::ShowModel() {
  // The band sliders and their bars stand as designed.
  EqualizerChanges all;
  all.bandWidth = all.gain = all.range = all.lowCut = all.preset = true;
  all.indicatorBars = all.glide = true;
  all.texts.set();
  ShowChanges(all);
}

void Form1::ShowChanges(const EqualizerChanges& changes) {
  const bool wasShowing = showing_;
  showing_ = true;
  ShowBandPositions(changes);
  if (changes.gain) {
    Slider2().setValue(model_.GainPosition());
    DrawGainBar();
  }
  if (changes.bandWidth) Slider3().setValue(model_.BandWidth());
  ShowOptions(changes);
  ShowTexts(changes);
  showing_ = wasShowing;

  StoreSettings(model_, App().state);
  // The EQ string window shows the model's text for it, open or not; the first rebuild creates
  // it hidden.
  ShowEqWindowChanges(model_, changes);
  if (changes.chain || changes.gain || changes.range || changes.bandLimits || changes.sampleRate) {
    ResponseChanged();
  }
  // A change of a setting: a step of the undo history, the end of a bypass.
  if (changes.bands.any() || changes.bandWidth || changes.gain || changes.range || changes.lowCut ||
      changes.chain) {
    SettingsChanged();
  }
  // The player follows the settings at once, the low cut included.
  if (changes.chain || changes.gain || changes.lowCut) FollowPreview();
}

void Form1::ShowBandPositions(const EqualizerChanges& changes) {
  for (const auto& [band, slider] : slider1_) {
    if (changes.bandLimits) {
      slider->setMinimum(model_.BandMinimum());
      slider->setMaximum(model_.BandMaximum());
      slider->setTickInterval(model_.BandTickSpacing());
    }
    if (!changes.bands.test(band)) continue;
    slider->setValue(model_.Band(band).position);
    DrawBandBar(band);
  }
}

void Form1::ShowOptions(const EqualizerChanges& changes) {
  if (changes.range) Option2(model_.RangeMode()).setChecked(true);
  if (changes.lowCut) Option3(model_.LowCutMode()).setChecked(true);
  if (changes.preset) Option1(model_.CurrentPreset()).setChecked(true);
  if (changes.indicatorBars) {
    const int value = model_.IndicatorBarsShown() ? 1 : 0;
    if (Check1().Value() != value) Check1().SetValue(value);
    for (const auto& [i, bar] : line4_) bar->SetVisible(model_.IndicatorBarsShown());
  }
  if (changes.glide) Timer3().SetEnabled(model_.GlideRunning());
}

QWidget* Form1::TextControl(ViewText which) const {
  switch (which) {
    case ViewText::kPresetStatus:
      return &Label7(kPresetStatus);
    case ViewText::kRangeStatus:
      return &Label7(kRangeStatus);
    case ViewText::kLowCutStatus:
      return &Label7(kLowCutStatus);
    case ViewText::kIndicatorStatus:
      return &Label7(kIndicatorStatus);
    case ViewText::kFrequencyStatus:
      return &Label7(kFrequencyStatus);
    case ViewText::kGainStatus:
      return &Label7(kGainStatus);
    case ViewText::kBandWidthStatus:
      return &Label7(kBandWidthStatus);
    case ViewText::kScaleTop:
      return &Label2(0);
    case ViewText::kScaleBottom:
      return &Label2(1);
    case ViewText::kBandWidthReadout:
      return &Label8(3);
    case ViewText::kGainReadout:
      return &Label4(3);
    case ViewText::kClipboardButton:
      return &Command1(kCopyEqString);
    case ViewText::kValueStatus:         // with its tool tip and colour
    case ViewText::kEqWindowCopyButton:  // the EQ string window's own
      break;
  }
  return nullptr;
}

void Form1::ShowTexts(const EqualizerChanges& changes) {
  for (std::size_t i = 0; i < kViewTextCount; ++i) {
    const auto which = static_cast<ViewText>(i);
    if (!changes.Text(which)) continue;
    const QString text = QString::fromStdString(model_.Text(which));
    QWidget* control = TextControl(which);
    if (auto* label = qobject_cast<Label*>(control)) {
      label->SetCaption(text);
    } else if (auto* button = qobject_cast<Button*>(control)) {
      button->setText(text);
    }
  }
  if (changes.Text(ViewText::kValueStatus)) ShowValueStatus();
}

}  // namespace veq
