// The designed layout of the main window and the band columns built at start-up.
// Positions are in pixels of each container's client area (inside a panel's border).
#include <QColor>
#include <QLineF>
#include <QPalette>
#include <cmath>

#include "core/band_table.h"
#include "platform/appearance.h"
#include "platform/colors.h"
#include "platform/slider_style.h"
#include "ui/client_geometry.h"
#include "ui/form1.h"

namespace veq {
namespace {

const QColor kFormGrey(128, 128, 128);
const QColor kLightGrey(192, 192, 192);
const QColor kPaleGrey(224, 224, 224);
const QColor kDarkGrey(64, 64, 64);

constexpr double kSmallFontPoints = 7;
// The slider scales' labels above the bandwidth and gain sliders: from 16 to the sliders'
// top at 32.
constexpr int kScaleHeight = 16;

// A move or a click over a control is the control's: it never reaches the panel beneath,
// whose own background has hover help of its own.
template <class Control>
Control* Owned(Control* control) {
  control->setAttribute(Qt::WA_NoMousePropagation);
  return control;
}

// A label of plain text (captions such as "<%InputFile%>" are shown as they are) at the
// top of its place, transparent unless given a background colour.
QLabel* NewLabel(QWidget* parent, const char* caption, int left, int top, int width, int height,
                 Qt::Alignment alignment = Qt::AlignLeft) {
  // The parent widget owns the label and deletes it with itself, so the helpers here hand out
  // plain pointers that nobody needs to free.
  auto* label = Owned(new QLabel(caption, parent));
  label->setTextFormat(Qt::PlainText);
  // Just the horizontal part of the alignment asked for is used. QLabel would otherwise centre its
  // text vertically.
  label->setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
  Place(*label, left, top, width, height);
  return label;
}

QSlider* NewSlider(Qt::Orientation orientation, QWidget* parent, int min, int max, int tick,
                   int value) {
  auto* slider = Owned(new QSlider(orientation, parent));
  MakeTrackBar(*slider);
  // The range comes before the value, because setValue clamps to the range in force and a new
  // QSlider runs from 0 to 99.
  slider->setRange(min, max);
  slider->setPageStep(5);
  slider->setSingleStep(1);
  slider->setTickInterval(tick);
  slider->setValue(value);
  return slider;
}

QPushButton* NewButton(QWidget* parent, const char* caption, int left, int top, int width) {
  auto* button = Owned(new QPushButton(caption, parent));
  Place(*button, left, top, width, 25);
  return button;
}

QRadioButton* NewOption(QWidget* parent, const QString& caption, int left, int top, int width,
                        int height) {
  auto* option = Owned(new QRadioButton(caption, parent));
  Place(*option, left, top, width, height);
  return option;
}

// Unlike the other helpers this one does not go through Owned, so a mouse event that the panel
// ignores still passes to its parent.
Panel* NewPanel(QWidget* parent, int left, int top, int width, int height, bool border,
                const QColor& back) {
  auto* panel = new Panel(parent, border);
  Place(*panel, left, top, width, height);
  SetBackColor(*panel, back);
  return panel;
}

}  // namespace

// Makes the band panel with the first column alone, since the scale and the 0 dB line take their
// places from that column's slider. BuildBandControls adds the remaining columns and so has to run
// later.
void Form1::BuildBandPanel() {
  bandPanel_ = new BandPanel(this);
  Place(*bandPanel_, 16, 16, 993, 153);
  SetBackColor(*bandPanel_, ButtonFaceColor());
  // The first band's column; the others follow once the window is built.
  columns_.push_back(std::make_unique<BandColumn>(0, *bandPanel_, *this));

  // The dB scale beside the first slider and the 0 dB line across its middle.
  const QRect first = ClientGeometry(Slider1(0));
  for (int i = 0; i < 2; ++i) {
    // The labels start empty at the corner and are moved below, once both exist.
    QLabel* scale = NewLabel(bandPanel_, "", 0, 0, 25, 17);
    SetFontSize(*scale, kSmallFontPoints);
    label2_[i] = scale;
  }
  // The upper label begins 10 pixels below the slider's top. The lower one begins 25 above its
  // bottom and, being 17 high, ends 8 above it.
  Move(Label2(0), 0, first.top() + 10);
  Move(Label2(1), 0, first.top() + first.height() - 25);
  // Dividing by 2.0 keeps the half pixel of an odd height: 101 gives 50.5, not 50.
  const double centre = first.top() + first.height() / 2.0;
  line1_ = bandPanel_->AddLine(
      {QLineF(5, centre, bandPanel_->contentsRect().width() - 10, centre), kFormGrey, 2, true});
}

void Form1::BuildCommandPanel() {
  Panel* panel = NewPanel(this, 16, 176, 993, 89, true, ButtonFaceColor());
  // Key 0 is left out here: the band panel has that number and is held in bandPanel_, and
  // NameControls names it Picture1(0) by itself.
  picture1_[1] = panel;

  text1_ = new TextBox("<%InputFile%>", panel);
  Place(*text1_, 0, 0, 993, 17);
  SetBackColor(*text1_, ButtonFaceColor());

  struct ButtonDesign {
    int index;
    const char* caption;
    int left, top, width;
  };
  const ButtonDesign buttons[] = {
      {kOpenSource, "Open Source", 16, 24, 113},
      {kPreviewAudio, "Preview Audio", 144, 24, 121},
      {kSaveAs, "Save As", 280, 24, 121},
      {kShowEqString, "FFmpeg EQ String", 8, 56, 129},
      {kSavePreset, "Save Preset", 136, 56, 137},
      {kCopyEqString, " EQ String > Clipboard", 272, 56, 129},
  };
  // The index is the key in command1_, so the order of the table does not matter. The Exit button
  // joins the same map in BuildOptionsPanel.
  for (const auto& b : buttons)
    command1_[b.index] = NewButton(panel, b.caption, b.left, b.top, b.width);

  const QLineF separators[] = {{8, 53, 408, 53},
                               {136, 24, 136, 48},
                               {272, 24, 272, 48},
                               {408, 24, 408, 80},
                               {688, 24, 688, 72}};
  // The separators stay where they are, so no pointer to them is kept, unlike the gain lines
  // below.
  for (const auto& points : separators) AddClientLine(*panel, points, kLightGrey, 1);

  // The bandwidth slider starts at 1, which the read-out below and the status strip both spell out
  // as 001 Hz. A new starting value needs new captions in both places.
  slider3_ = NewSlider(Qt::Horizontal, panel, 1, 254, 15, 1);
  Place(*slider3_, 424, 32, 249, 33);
  // The scales' labels end where their sliders begin, so that a slider's repaint leaves
  // their text be.
  label8_[0] = NewLabel(panel, "1 Hz ", 432, 16, 73, kScaleHeight);
  label8_[1] = NewLabel(panel, "Bandwidth", 512, 16, 73, kScaleHeight, Qt::AlignHCenter);
  label8_[2] = NewLabel(panel, "254 Hz", 592, 16, 73, kScaleHeight, Qt::AlignRight);
  label8_[3] =
      NewLabel(panel, "Current Bandwidth Settings: 001 Hz", 432, 64, 233, 17, Qt::AlignHCenter);

  slider2_ = NewSlider(Qt::Horizontal, panel, -10, 10, 1, 0);
  Place(*slider2_, 696, 32, 273, 33);
  // From left to right the keys are 1, 0, 2, with 3 for the read-out. They are also the numbers in
  // the object names, so they should not be renumbered by position.
  label4_[1] = NewLabel(panel, "Decrease [ - ]", 704, 16, 81, kScaleHeight);
  label4_[0] = NewLabel(panel, "< Gain >", 800, 16, 57, kScaleHeight, Qt::AlignHCenter);
  label4_[2] = NewLabel(panel, "[ + ] Increase", 888, 16, 73, kScaleHeight, Qt::AlignRight);
  // The gain read-out takes the size of its text (ShowTexts keeps it so).
  QLabel* gain = NewLabel(panel, "Current Gain Setting 0%", 774, 72, 117, 14, Qt::AlignHCenter);
  gain->adjustSize();
  label4_[3] = gain;

  // The gain bar's height of 72 is what lasts of this design, as BuildBandControls and DrawGainBar
  // set its horizontal ends anew and keep its heights.
  line10_ = &AddClientLine(*panel, QLineF(960, 72, 704, 72), Qt::white, 2);
  // The mark stands at the slider's middle, where the gain is 0: 696 + 273 / 2 is 832.5.
  line9_ = &AddClientLine(*panel, QLineF(832, 64, 832, 72), QColor(0, 0, 255), 2);
}

void Form1::BuildOptionsPanel() {
  Panel* panel = NewPanel(this, 1016, 16, 121, 249, true, ButtonFaceColor());
  picture1_[2] = panel;

  const char* headings[] = {"Presets", "EQ Range", "Low Cut Filter", "Indicators"};
  const int headingTops[] = {0, 72, 120, 168};
  for (int i = 0; i < 4; ++i) {
    QLabel* heading = NewLabel(panel, headings[i], 0, headingTops[i], 121, 17, Qt::AlignHCenter);
    SetBackColor(*heading, kFormGrey);
    SetForeColor(*heading, kPaleGrey);
    label3_[i] = heading;
  }

  // This strip lies behind the No Preset button, which shares its top of 16. Qt stacks later
  // siblings in front, so the strip has to be made first.
  label5_ = NewLabel(panel, "", 0, 16, 121, 17);
  SetBackColor(*label5_, kLightGrey);

  QRadioButton* none = NewOption(panel, "No Preset", 8, 16, 89, 14);
  SetBackColor(*none, kLightGrey);
  option1_[0] = none;
  // On a 32-pixel pitch, each preset 32 pixels wide: neighbours do not overlap, so the
  // repaint of one leaves the next be.
  const QPoint presetPlaces[] = {{8, 40}, {40, 40}, {72, 40}, {8, 56}, {40, 56}, {72, 56}};
  for (int i = 1; i <= 6; ++i) {
    // The keys 1 to 6 are the preset numbers shown, while the table of places counts from 0:
    // preset 4 takes entry 3, at 8, 56, the start of the second row.
    option1_[i] = NewOption(panel, QString::number(i), presetPlaces[i - 1].x(),
                            presetPlaces[i - 1].y(), 32, 14);
  }
  none->setChecked(true);

  AddClientLine(*panel, QLineF(0, 32, 120, 32), kDarkGrey, 2);

  // Radio buttons exclude each other within one parent. The two ranges have a panel of their own,
  // because placed beside the presets a click on a range would uncheck the chosen preset.
  Panel* range = NewPanel(panel, 0, 88, 121, 33, false, ButtonFaceColor());
  picture1_[3] = range;
  option2_[0] = NewOption(range, "+/- 12 db", 8, 0, 81, 17);
  option2_[1] = NewOption(range, "+/- 6 db", 8, 16, 81, 17);
  Option2(0).setChecked(true);

  // A separate panel again, so that the low cut choice is independent of both the range and the
  // preset.
  picture3_ = NewPanel(panel, 0, 136, 121, 33, false, ButtonFaceColor());
  option3_[0] = NewOption(picture3_, "Low Cut On", 8, 0, 105, 17);
  option3_[1] = NewOption(picture3_, "Low Cut Off", 8, 16, 105, 17);
  Option3(1).setChecked(true);

  check1_ = Owned(new QCheckBox("Indicator bars", panel));
  Place(*check1_, 8, 192, 105, 14);
  check1_->setChecked(true);

  AddClientLine(*panel, QLineF(0, 208, 120, 208), kDarkGrey, 2);

  command1_[kExit] = NewButton(panel, "Exit", 8, 216, 105);
}

void Form1::BuildStatusStrip() {
  picture4_ = NewPanel(this, 16, 272, 1121, 33, true, kLightGrey);

  struct StatusDesign {
    int index;
    int left, width;
    const char* caption;
    Qt::Alignment alignment;
    bool transparent;
  };
  // These first captions agree with the starting choices made in BuildOptionsPanel: no preset, +/-
  // 12 db, low cut off and indicators on. Change the two together.
  const StatusDesign labels[] = {
      {kPresetStatus, 8, 105, "Preset Settings: 0", Qt::AlignLeft, false},
      {kRangeStatus, 120, 113, "EQ Range: +/- 12 db", Qt::AlignLeft, false},
      {kLowCutStatus, 240, 97, "Low Cut Filter: Off", Qt::AlignLeft, false},
      {kIndicatorStatus, 352, 81, "Indicators: On", Qt::AlignLeft, false},
      {kFrequencyStatus, 440, 145, "Selected Frequency: 0hz", Qt::AlignLeft, false},
      {kBandWidthStatus, 584, 137, "Current Bandwidth: 001 Hz", Qt::AlignLeft, true},
      {kGainStatus, 736, 169, "Current Gain Settings: 0%", Qt::AlignLeft, true},
      {kValueStatus, 912, 169, "Selected Frequency Value:  0db", Qt::AlignRight, true},
  };
  for (const auto& d : labels) {
    QLabel* label = NewLabel(picture4_, d.caption, d.left, 8, d.width, 17, d.alignment);
    SetBackColor(*label, kLightGrey);
    SetForeColor(*label, kDarkGrey);
    // A transparent label shows the strip through it (its colour stays set).
    if (d.transparent) label->setAutoFillBackground(false);
    label7_[d.index] = label;
  }
}

void Form1::BuildFormControls() {
  // The marker that Slider1_MouseMove slides along above the bands. From 8 and 5 high, it ends at
  // 13, clear of the band panel's top at 16.
  label6_ = NewLabel(this, "", 32, 8, 17, 5, Qt::AlignHCenter);
  SetFontSize(*label6_, 6.75);
  SetBackColor(*label6_, ButtonFaceColor());

  timer3_ = new QTimer(this);
  // The timer is started here and not with a glide, and it repeats every 10 ms, so its handler has
  // to stay cheap when there is nothing to glide.
  timer3_->start(10);
}

// Finishes what needs the other panels: the band panel with its first column, the gain slider and
// its bar must exist by now, and NameControls at the end touches the controls of every panel.
void Form1::BuildBandControls() {
  // Counting starts at 1 because column 0 is there already. Each column's position in columns_
  // thus equals its band number, which DrawBandBar relies on when it looks one up by index.
  for (int i = 1; i < kBandCount; ++i) {
    columns_.push_back(std::make_unique<BandColumn>(i, *bandPanel_, *this));
  }
  for (const auto& column : columns_) {
    // The band numbers stand in front of the window's other controls.
    column->Number().raise();
    // The band number is copied into the handler, since the loop's reference to the column is gone
    // by the time the mouse moves. This loop also covers column 0, made earlier.
    OnMouseMove(column->Slider(), [this, band = column->Band()] { Slider1_MouseMove(band); });
    connect(&column->Slider(), &QSlider::valueChanged, this,
            [this, band = column->Band()] { Slider1_Change(band); });
  }

  const QRect gain = ClientGeometry(Slider2());
  const QLineF gainBar = ClientPoints(Line10());
  // The bar is set 10 pixels in from either end of the slider: with its left at 696 and a width of
  // 273, from 706 to 959.
  SetClientPoints(Line10(), QLineF(gain.left() + 10, gainBar.y1(), gain.left() + gain.width() - 10,
                                   gainBar.y2()));
  DrawGainBar();
  NameControls();
}

// Gives the controls object names by which they can be found, such as Slider1(3). It follows each
// pointer without a check, so it can run only after all of them are set.
void Form1::NameControls() {
  const auto name = [](QObject* control, const QString& text) { control->setObjectName(text); };
  const auto each = [](const auto& controls, const char* array) {
    // The number in a name is the map's key, not a running count, so a gap in the keys stays a gap
    // in the names.
    for (const auto& [index, control] : controls) {
      control->setObjectName(QStringLiteral("%1(%2)").arg(array).arg(index));
    }
  };
  for (const auto& column : columns_) {
    const QString index = QString::number(column->Band());
    name(&column->Slider(), "Slider1(" + index + ")");
    name(&column->Label(), "Label1(" + index + ")");
    name(&column->Number(), "Label9(" + index + ")");
  }
  name(bandPanel_, "Picture1(0)");
  each(picture1_, "Picture1");
  each(label2_, "Label2");
  name(text1_, "Text1");
  each(command1_, "Command1");
  name(slider2_, "Slider2");
  name(slider3_, "Slider3");
  each(label4_, "Label4");
  each(label8_, "Label8");
  each(label3_, "Label3");
  name(label5_, "Label5");
  each(option1_, "Option1");
  each(option2_, "Option2");
  each(option3_, "Option3");
  name(picture3_, "Picture3");
  name(check1_, "Check1");
  name(picture4_, "Picture4");
  each(label7_, "Label7");
  name(label6_, "Label6");
  name(timer3_, "Timer3");
}

}  // namespace veq
