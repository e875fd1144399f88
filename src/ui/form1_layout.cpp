// The designed layout of the main window and the band columns built at start-up.
// Positions are in pixels of each container's client area (inside a panel's border).
#include <QColor>
#include <QLineF>
#include <QPalette>
#include <cmath>

#include "core/band_table.h"
#include "platform/appearance.h"
#include "platform/colors.h"
#include "ui/client_geometry.h"
#include "ui/form1.h"

namespace veq {
namespace {

const QColor kFormGrey(128, 128, 128);
const QColor kLightGrey(192, 192, 192);
const QColor kPaleGrey(224, 224, 224);
const QColor kDarkGrey(64, 64, 64);

constexpr double kSmallFontPoints = 7;

Label* NewLabel(QWidget* parent, const char* caption, int left, int top, int width, int height,
                Qt::Alignment alignment = Qt::AlignLeft) {
  auto* label = new Label(caption, parent);
  Place(*label, left, top, width, height);
  label->SetHorizontalAlignment(alignment);
  return label;
}

Slider* NewSlider(Qt::Orientation orientation, QWidget* parent, int min, int max, int tick,
                  int value) {
  auto* slider = new Slider(orientation, parent);
  slider->setRange(min, max);
  slider->setPageStep(5);
  slider->setSingleStep(1);
  slider->setTickInterval(tick);
  slider->setValue(value);
  // A track bar's channel is not filled up to the thumb: the band sliders' indicator bars
  // and the gain bar are what show the level.
  QPalette palette = slider->palette();
  palette.setColor(QPalette::Highlight, palette.color(QPalette::Button));
  slider->setPalette(palette);
  return slider;
}

Panel* NewPanel(QWidget* parent, int left, int top, int width, int height, bool border,
                const QColor& back) {
  auto* panel = new Panel(parent, border);
  Place(*panel, left, top, width, height);
  SetBackColor(*panel, back);
  return panel;
}

void SetTop(QWidget& control, int top) {
  Move(control, ClientGeometry(control).left(), top);
}

void SetWidth(QWidget& control, int width) {
  control.resize(width, control.height());
}

}  // namespace

void Form1::BuildBandPanel() {
  Panel* panel = NewPanel(this, 16, 16, 993, 153, true, ButtonFaceColor());
  picture1_.Add(0, panel);

  Slider* band = NewSlider(Qt::Vertical, panel, -12, 12, 2, 0);
  Place(*band, 16, 88, 21, 57);
  slider1_.Add(0, band);

  Label* frequency = NewLabel(panel, "%", 32, 8, 17, 17);
  frequency->SetTransparent(true);
  label1_.Add(0, frequency);

  label2_.Add(0, NewLabel(panel, "%", 32, 24, 9, 17));
  label2_.Add(1, NewLabel(panel, "%", 32, 40, 9, 17));

  line4_.Add(0, &AddClientLine(*panel, QLineF(32, 72, 32, 88), kPaleGrey, 1));
  line1_ = &AddClientLine(*panel, QLineF(32, 64, 48, 64), kFormGrey, 1);
}

void Form1::BuildCommandPanel() {
  Panel* panel = NewPanel(this, 16, 176, 993, 89, true, ButtonFaceColor());
  picture1_.Add(1, panel);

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
  for (const auto& b : buttons) {
    auto* button = new Button(b.caption, panel);
    Place(*button, b.left, b.top, b.width, 25);
    command1_.Add(b.index, button);
  }

  const QLineF separators[] = {{8, 53, 408, 53},
                               {136, 24, 136, 48},
                               {272, 24, 272, 48},
                               {408, 24, 408, 80},
                               {688, 24, 688, 72}};
  for (const auto& points : separators) AddClientLine(*panel, points, kLightGrey, 1);

  slider3_ = NewSlider(Qt::Horizontal, panel, 1, 254, 15, 1);
  Place(*slider3_, 424, 32, 249, 33);
  label8_.Add(0, NewLabel(panel, "1 Hz ", 432, 16, 73, 17));
  label8_.Add(1, NewLabel(panel, "Bandwidth", 512, 16, 73, 17, Qt::AlignHCenter));
  label8_.Add(2, NewLabel(panel, "254 Hz", 592, 16, 73, 17, Qt::AlignRight));
  label8_.Add(
      3, NewLabel(panel, "Current Bandwidth Settings: 001 Hz", 432, 64, 233, 17, Qt::AlignHCenter));

  slider2_ = NewSlider(Qt::Horizontal, panel, -10, 10, 1, 0);
  Place(*slider2_, 696, 32, 273, 33);
  label4_.Add(1, NewLabel(panel, "Decrease [ - ]", 704, 16, 81, 17));
  label4_.Add(0, NewLabel(panel, "< Gain >", 800, 16, 57, 17, Qt::AlignHCenter));
  label4_.Add(2, NewLabel(panel, "[ + ] Increase", 888, 16, 73, 17, Qt::AlignRight));
  Label* gain = NewLabel(panel, "Current Gain Setting 0%", 774, 72, 117, 14, Qt::AlignHCenter);
  gain->SetTransparent(true);
  gain->SetAutoSize(true);
  label4_.Add(3, gain);

  line10_ = &AddClientLine(*panel, QLineF(960, 72, 704, 72), Qt::white, 2);
  line9_ = &AddClientLine(*panel, QLineF(832, 64, 832, 72), QColor(0, 0, 255), 2);
}

void Form1::BuildOptionsPanel() {
  Panel* panel = NewPanel(this, 1016, 16, 121, 249, true, ButtonFaceColor());
  picture1_.Add(2, panel);

  const char* headings[] = {"Presets", "EQ Range", "Low Cut Filter", "Indicators"};
  const int headingTops[] = {0, 72, 120, 168};
  for (int i = 0; i < 4; ++i) {
    Label* heading = NewLabel(panel, headings[i], 0, headingTops[i], 121, 17, Qt::AlignHCenter);
    SetBackColor(*heading, kFormGrey);
    SetForeColor(*heading, kPaleGrey);
    label3_.Add(i, heading);
  }

  label5_ = NewLabel(panel, "", 0, 16, 121, 17);
  SetBackColor(*label5_, kLightGrey);

  auto* none = new OptionButton("No Preset", panel);
  Place(*none, 8, 16, 89, 14);
  SetBackColor(*none, kLightGrey);
  option1_.Add(0, none);
  const QPoint presetPlaces[] = {{8, 40}, {40, 40}, {72, 40}, {8, 56}, {40, 56}, {72, 56}};
  for (int i = 1; i <= 6; ++i) {
    auto* preset = new OptionButton(QString::number(i), panel);
    Place(*preset, presetPlaces[i - 1].x(), presetPlaces[i - 1].y(), 33, 14);
    option1_.Add(i, preset);
  }
  none->setChecked(true);

  AddClientLine(*panel, QLineF(0, 32, 120, 32), kDarkGrey, 2);

  Panel* range = NewPanel(panel, 0, 88, 121, 33, false, ButtonFaceColor());
  picture1_.Add(3, range);
  option2_.Add(0, new OptionButton("+/- 12 db", range));
  option2_.Add(1, new OptionButton("+/- 6 db", range));
  Place(Option2(0), 8, 0, 81, 17);
  Place(Option2(1), 8, 16, 81, 17);
  Option2(0).setChecked(true);

  picture3_ = NewPanel(panel, 0, 136, 121, 33, false, ButtonFaceColor());
  option3_.Add(0, new OptionButton("Low Cut On", picture3_));
  option3_.Add(1, new OptionButton("Low Cut Off", picture3_));
  Place(Option3(0), 8, 0, 105, 17);
  Place(Option3(1), 8, 16, 105, 17);
  Option3(1).setChecked(true);

  check1_ = new CheckBox("Indicator bars", panel);
  Place(*check1_, 8, 192, 105, 14);
  check1_->SetValue(1);

  AddClientLine(*panel, QLineF(0, 208, 120, 208), kDarkGrey, 2);

  auto* exit = new Button("Exit", panel);
  Place(*exit, 8, 216, 105, 25);
  command1_.Add(kExit, exit);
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
    Label* label = NewLabel(picture4_, d.caption, d.left, 8, d.width, 17, d.alignment);
    SetBackColor(*label, kLightGrey);
    SetForeColor(*label, kDarkGrey);
    label->SetTransparent(d.transparent);
    label7_.Add(d.index, label);
  }
}

void Form1::BuildFormControls() {
  // The band number template keeps its designed size until its caption or font changes.
  Label* number = NewLabel(this, "0", 40, 8, 6, 6);
  number->SetTransparent(true);
  number->SetAutoSize(true);
  number->resize(6, 6);
  label9_.Add(0, number);

  label6_ = NewLabel(this, "", 32, 8, 17, 5, Qt::AlignHCenter);
  SetFontSize(*label6_, 6.75);
  SetBackColor(*label6_, ButtonFaceColor());

  timer3_ = new Timer(this, 10, true);
}

void Form1::BuildBandControls() {
  Panel& panel = Picture1(0);
  const int innerWidth = panel.InnerWidth();
  const int innerHeight = panel.InnerHeight();

  for (int i = 1; i < kBandCount; ++i) {
    slider1_.Load(i);
    label1_.Load(i);
    line4_.Load(i);
    label9_.Load(i);
  }

  Place(Slider1(0), 25, 15, 20, innerHeight - 15);
  const QRect first = ClientGeometry(Slider1(0));

  // 20-pixel sliders on a 30-pixel pitch, each with its indicator bar 5 pixels to its left.
  for (int i = 0; i < kBandCount; ++i) {
    Slider& slider = Slider1(i);
    if (i >= 1) {
      const int left = static_cast<int>(std::lround(first.width() * i * 1.5 + first.left()));
      Place(slider, left, first.top(), first.width(), first.height());
    }
    const int left = ClientGeometry(slider).left();
    Line& bar = Line4(i);
    SetClientPoints(bar, QLineF(left - 5, 20, left - 5, slider.height()));
    bar.SetWidth(3);
    bar.SetVisible(true);
    if (i >= 1) slider.show();
  }

  Label& firstLabel = Label1(0);
  Move(firstLabel, first.left(), 0);
  SetWidth(firstLabel, 40);
  SetFontSize(firstLabel, kSmallFontPoints);
  firstLabel.SetHorizontalAlignment(Qt::AlignHCenter);

  for (int i = 1; i < kBandCount; ++i) {
    Label& label = Label1(i);
    Move(label, ClientGeometry(Slider1(i)).left(), 0);
    label.SetHorizontalAlignment(Qt::AlignHCenter);
    label.SetTransparent(true);
    SetWidth(label, 28);
    SetFontSize(label, kSmallFontPoints);
    label.show();
  }

  // Band numbers on the form, one line above the band panel. Each step reads the sizes as
  // they are when it begins, so band 1's number is placed with its designed height.
  const QRect panelPlace = ClientGeometry(panel);
  for (int i = 0; i < kBandCount; ++i) {
    Label& number = Label9(i);
    const int top = panelPlace.top() - Label9(0).height() - 5;
    const int left = ClientGeometry(Slider1(i)).left() + panelPlace.left() + number.width() / 2;
    Move(number, left, top);
    number.SetHorizontalAlignment(Qt::AlignHCenter);
    number.SetAutoSize(true);
    number.SetTransparent(true);
    SetForeColor(number, FromPacked(0x00E0E0E0));
    number.SetCaption(QString::number(i + 1));
    number.resize(28, 6);
    SetFontSize(number, kSmallFontPoints);
    number.raise();
    number.show();
  }
  SetTop(Label9(0), ClientGeometry(Label9(1)).top());

  Label& scaleTop = Label2(0);
  scaleTop.SetHorizontalAlignment(Qt::AlignLeft);
  SetWidth(scaleTop, 25);
  SetFontSize(scaleTop, kSmallFontPoints);
  Move(scaleTop, 0, first.top() + 10);
  scaleTop.SetCaption("+12db");
  Label& scaleBottom = Label2(1);
  scaleBottom.SetHorizontalAlignment(Qt::AlignLeft);
  SetWidth(scaleBottom, 25);
  SetFontSize(scaleBottom, kSmallFontPoints);
  Move(scaleBottom, 0, first.top() + first.height() - 25);
  scaleBottom.SetCaption("-12db");

  const double centre = first.top() + first.height() / 2.0;
  SetClientPoints(Line1(), QLineF(5, centre, innerWidth - 10, centre));
  Line1().SetWidth(2);

  const QRect gain = ClientGeometry(Slider2());
  const QLineF gainBar = ClientPoints(Line10());
  SetClientPoints(Line10(), QLineF(gain.left() + 10, gainBar.y1(), gain.left() + gain.width() - 10,
                                   gainBar.y2()));

  for (int i = 0; i < kBandCount; ++i) SetSliderTipActive(Slider1(i), 0);

  for (int i = 0; i < kBandCount; ++i) {
    Label1(i).SetCaption(QString::fromUtf8(BandTable[i].label.data(),
                                           static_cast<qsizetype>(BandTable[i].label.size())));
  }
  DrawGainBar();
}

}  // namespace veq
