#include "ui/form1.h"

#include <QButtonGroup>
#include <QColor>
#include <QEvent>
#include <QMouseEvent>
#include <algorithm>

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
  // A paint that comes before the queued settling brings the curve up to date itself.
  Bands().SetBeforePaint([this] { RefreshResponseCurve(); });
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

  for (const auto& [index, button] : command1_) {
    connect(button, &QPushButton::clicked, this, [this, i = index] { Command1_Click(i); });
  }
  // The option groups tell the user's clicks, also on the selected option; selecting an
  // option to show the model tells nothing.
  connect(OptionGroup(option1_), &QButtonGroup::idClicked, this, &Form1::Option1_Click);
  // Every way of closing the main window ends the program; a close is never cancelled.
  connect(this, &Window::Unloading, this, &Form1::CleanUnload);

  connect(slider2_, &QSlider::valueChanged, this, &Form1::Slider2_Change);
  OnMouseMove(*slider2_, [this] { Slider2_MouseMove(); });
  connect(slider3_, &QSlider::valueChanged, this, &Form1::Slider3_Change);

  for (const auto& [index, label] : label4_) {
    OnMouseMove(*label, [this, i = index] { Label4_MouseMove(i); });
  }
  connect(OptionGroup(option2_), &QButtonGroup::idClicked, this, &Form1::Option2_Click);
  connect(OptionGroup(option3_), &QButtonGroup::idClicked, this, &Form1::Option3_Click);
  for (const auto& [index, option] : option3_) {
    OnMouseMove(*option, [this, i = index] { Option3_MouseMove(i); });
  }
  connect(check1_, &QCheckBox::toggled, this, &Form1::Check1_Click);

  connect(bandPanel_, &BandPanel::MouseMove, this, [this] { Picture1_MouseMove(0); });
  for (const auto& [index, panel] : picture1_) {
    connect(panel, &Surface::MouseMove, this, [this, i = index] { Picture1_MouseMove(i); });
  }
  connect(picture4_, &Surface::MouseMove, this, &Form1::Picture4_MouseMove);
  connect(text1_, &TextBox::MouseMove, this, &Form1::Text1_MouseMove);

  connect(timer3_, &QTimer::timeout, this, &Form1::Timer3_Timer);
}

void Form1::OnMouseMove(QWidget& control, std::function<void()> onMove) {
  mouseMoves_[&control] = std::move(onMove);
  control.setMouseTracking(true);
  control.installEventFilter(this);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool mouse = type == QEvent::MouseMove || type == QEvent::MouseButtonPress ||
                     type == QEvent::MouseButtonRelease;
  const auto move = mouse ? mouseMoves_.find(watched) : mouseMoves_.end();
  if (move == mouseMoves_.end()) return Window::eventFilter(watched, event);
  if (type == QEvent::MouseMove) {
    move->second();
    return false;  // the control's own handling goes on: a slider's drag
  }
  // A gain label takes the press, so that the release comes back to it, and a release over
  // the label is its click.
  auto* control = static_cast<QWidget*>(watched);
  const auto gainLabel = std::find_if(label4_.begin(), label4_.end(), [control](const auto& entry) {
    return entry.second == control;
  });
  if (gainLabel == label4_.end()) return false;
  if (type == QEvent::MouseButtonRelease &&
      control->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
    Label4_MouseUp(gainLabel->first);
  }
  return true;
}

void Form1::Form_Load() {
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

QButtonGroup* Form1::OptionGroup(const std::map<int, QRadioButton*>& options) {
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
  for (const auto& column : columns_) {
    QSlider& slider = column->Slider();
    if (changes.bandLimits) {
      slider.setMinimum(model_.BandMinimum());
      slider.setMaximum(model_.BandMaximum());
      slider.setTickInterval(model_.BandTickSpacing());
    }
    if (!changes.bands.test(column->Band())) continue;
    slider.setValue(model_.Band(column->Band()).position);
    DrawBandBar(column->Band());
  }
}

void Form1::ShowOptions(const EqualizerChanges& changes) {
  if (changes.range) Option2(model_.RangeMode()).setChecked(true);
  if (changes.lowCut) Option3(model_.LowCutMode()).setChecked(true);
  if (changes.preset) Option1(model_.CurrentPreset()).setChecked(true);
  if (changes.indicatorBars) {
    const bool shown = model_.IndicatorBarsShown();
    if (Check1().isChecked() != shown) Check1().setChecked(shown);
    for (const auto& column : columns_) column->ShowBar(shown);
  }
  // A glide that goes on over a new preset keeps its tick's rhythm.
  if (changes.glide && model_.GlideRunning() != Timer3().isActive()) {
    if (model_.GlideRunning())
      Timer3().start();
    else
      Timer3().stop();
  }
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
    if (auto* label = qobject_cast<QLabel*>(control)) {
      label->setText(text);
      // The gain read-out takes the size of its text.
      if (label == label4_.at(3)) label->adjustSize();
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
      button->setText(text);
    }
  }
  if (changes.Text(ViewText::kValueStatus)) ShowValueStatus();
}

}  // namespace veq
