#include <QString>
#include <vector>

#include "core/band_table.h"
#include "form1_fixture.h"
#include "platform/program_icon.h"

namespace veq::test {
namespace {

TEST_F(Form1Test, WindowIsTitledSizedAndHasNoMaximizeButton) {
  EXPECT_EQ(form->windowTitle(), "Veltrano Graphic Equalizer");
  EXPECT_EQ(form->frameGeometry().size(), QSize(1170, 361));
  EXPECT_EQ(form->OuterWidthTwips(), 17550);
  EXPECT_EQ(form->OuterHeightTwips(), 5415);
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(form->windowIcon().isNull());
  EXPECT_EQ(form->windowIcon().pixmap(32, 32).toImage(), ProgramIcon().pixmap(32, 32).toImage())
      << "the program's own icon, the one installed for the desktop";
}

TEST_F(Form1Test, BandColumnsStandOnTheirPitch) {
  const QWidget& panel = form->Picture1(0);
  ASSERT_EQ(form->BandSliderCount(), kBandCount);
  EXPECT_EQ(panel.contentsRect().width(), 989);
  EXPECT_EQ(panel.contentsRect().height(), 149);
  const int numberTop = form->Label9(0).y();
  for (int i = 0; i < kBandCount; ++i) {
    SCOPED_TRACE(i);
    const QSlider& slider = form->Slider1(i);
    EXPECT_EQ(ClientGeometry(slider), QRect(25 + 30 * i, 15, 20, 134));
    EXPECT_TRUE(slider.isVisible());
    EXPECT_EQ(slider.orientation(), Qt::Vertical);
    EXPECT_EQ(slider.minimum(), -12);
    EXPECT_EQ(slider.maximum(), 12);
    EXPECT_EQ(slider.tickInterval(), 2);
    EXPECT_EQ(slider.value(), 0);

    const QLabel& label = form->Label1(i);
    EXPECT_EQ(label.text().toStdString(), BandTable[i].label);
    EXPECT_EQ(ClientGeometry(label).left(), 25 + 30 * i);
    EXPECT_EQ(ClientGeometry(label).top(), 0);
    EXPECT_EQ(label.width(), i == 0 ? 40 : 28);
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), 7);
    EXPECT_TRUE(label.alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(label.isVisible());
    // The label ends above its slider: a slider's repaint leaves it be.
    EXPECT_LE(ClientGeometry(label).bottom(), ClientGeometry(slider).top() - 1);

    // Light-grey bar 5 pixels left of the slider, from 20 to the slider's height.
    const PanelLine& bar = form->Line4(i);
    EXPECT_EQ(Bar(i), QLineF(20 + 30 * i, 20, 20 + 30 * i, 134));
    EXPECT_EQ(bar.width, 3);
    EXPECT_EQ(bar.color, QColor(224, 224, 224));
    EXPECT_TRUE(bar.visible);

    // Band numbers on one line above the band panel, on the form.
    const QLabel& number = form->Label9(i);
    EXPECT_EQ(number.text(), QString::number(i + 1));
    EXPECT_EQ(number.parentWidget(), form);
    EXPECT_EQ(number.y(), numberTop);
    EXPECT_LE(number.y() + number.height(), panel.y());
    EXPECT_EQ(number.x(), 25 + 30 * i + 16 + 3);
    EXPECT_EQ(number.palette().color(QPalette::WindowText), QColor(224, 224, 224));
    EXPECT_TRUE(number.isVisible());
  }
  EXPECT_EQ(ClientGeometry(form->Label2(0)).topLeft(), QPoint(0, 25));
  EXPECT_EQ(ClientGeometry(form->Label2(1)).topLeft(), QPoint(0, 124));
  EXPECT_EQ(form->Label2(0).text(), "+12db");
  EXPECT_EQ(form->Label2(1).text(), "-12db");
  EXPECT_EQ(form->Line1().points, QLineF(5, 82, 979, 82));
  EXPECT_EQ(form->Line1().width, 2);
}

TEST_F(Form1Test, EveryControlIsFoundByItsNameInTheDesign) {
  struct Case {
    QString name;
    const QObject* control;
  };
  std::vector<Case> cases = {
      {"Picture1(0)", &form->Picture1(0)},   {"Picture1(3)", &form->Picture1(3)},
      {"Picture3", &form->Picture3()},       {"Picture4", &form->Picture4()},
      {"Label2(1)", &form->Label2(1)},       {"Text1", &form->Text1()},
      {"Command1(0)", &form->Command1(0)},   {"Command1(8)", &form->Command1(8)},
      {"Command1(10)", &form->Command1(10)}, {"Slider2", &form->Slider2()},
      {"Slider3", &form->Slider3()},         {"Label4(3)", &form->Label4(3)},
      {"Label8(3)", &form->Label8(3)},       {"Label3(2)", &form->Label3(2)},
      {"Label5", &form->Label5()},           {"Option1(6)", &form->Option1(6)},
      {"Option2(1)", &form->Option2(1)},     {"Option3(0)", &form->Option3(0)},
      {"Check1", &form->Check1()},           {"Label6", &form->Label6()},
      {"Timer3", &form->Timer3()},
  };
  for (int i = 0; i < 8; ++i) cases.push_back({QString("Label7(%1)").arg(i), &form->Label7(i)});
  for (int i = 0; i < kBandCount; ++i) {
    cases.push_back({QString("Slider1(%1)").arg(i), &form->Slider1(i)});
    cases.push_back({QString("Label1(%1)").arg(i), &form->Label1(i)});
    cases.push_back({QString("Label9(%1)").arg(i), &form->Label9(i)});
  }
  for (const Case& c : cases) {
    const QList<QObject*> found = form->findChildren<QObject*>(c.name);
    ASSERT_EQ(found.size(), 1) << c.name.toStdString();
    EXPECT_EQ(found.front(), c.control) << c.name.toStdString();
  }
}

TEST_F(Form1Test, ButtonsHaveTheirCaptionsAndStartUpStates) {
  struct Case {
    int index;
    const char* caption;
    bool enabled;
  };
  const Case cases[] = {{0, "Open Source", true},  {2, "Preview Audio", false},
                        {3, "Save As", false},     {6, "FFmpeg EQ String", true},
                        {7, "Save Preset", false}, {8, " EQ String > Clipboard", false},
                        {10, "Exit", true}};
  for (const auto& c : cases) {
    ASSERT_TRUE(form->HasCommand1(c.index)) << c.index;
    EXPECT_EQ(form->Command1(c.index).text(), c.caption);
    EXPECT_EQ(form->Command1(c.index).isEnabled(), c.enabled) << c.index;
  }
  for (int missing : {1, 4, 5, 9, 11}) EXPECT_FALSE(form->HasCommand1(missing)) << missing;
}

TEST_F(Form1Test, GainStartsAtFiveAndOtherControlsAtTheirDesign) {
  EXPECT_EQ(form->Slider2().value(), 5);
  EXPECT_EQ(form->Label7(5).text(), "Gain Settings 100% Of Source");
  EXPECT_EQ(form->Label4(3).text(), "Gain:100%");
  // The gain bar runs from the slider's centre towards the thumb, green.
  EXPECT_EQ(ClientPoints(form->Line10()), QLineF(832.5 + 62.5, 72, 832.5, 72));
  EXPECT_EQ(form->Line10().Color(), QColor(128, 255, 128));

  EXPECT_EQ(form->Slider3().value(), 1);
  EXPECT_TRUE(form->Option1(0).isChecked());
  EXPECT_TRUE(form->Option2(0).isChecked());
  EXPECT_TRUE(form->Option3(1).isChecked());
  EXPECT_TRUE(form->Check1().isChecked());
  EXPECT_TRUE(form->Label6().isHidden());
  EXPECT_FALSE(form->Timer3().isActive());
  EXPECT_EQ(form->Timer3().interval(), 10);
  EXPECT_EQ(form->Model().GlideTicks(), 0);
  EXPECT_EQ(form->Text1().text(), "<%InputFile%>");

  const char* const status[] = {"Preset Settings: 0",        "EQ Range: +/- 12 db",
                                "Low Cut Filter: Off",       "Indicators: On",
                                "Selected Frequency: 0hz",   "Gain Settings 100% Of Source",
                                "Current Bandwidth: 001 Hz", "Selected Frequency Value:  0db"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(form->Label7(i).text(), status[i]) << i;
  EXPECT_EQ(form->Label8(3).text(), "Current Bandwidth Settings: 001 Hz");
}

TEST_F(Form1Test, StateHoldsItsStartValues) {
  const EqualizerState& state = App().state;
  for (int i = 0; i < kBandCount; ++i) EXPECT_EQ(state.BandGain[i], "0") << i;
  EXPECT_EQ(state.BandWidth, 1);
  EXPECT_DOUBLE_EQ(state.MasterGain, 1.0);
  EXPECT_EQ(state.RangeMode, 0);
  EXPECT_EQ(state.LowCutMode, 1);
  EXPECT_EQ(state.CurrentPreset, 0);
  EXPECT_TRUE(state.EqString.empty());
  EXPECT_TRUE(QString::fromStdString(state.PresetFilePath).endsWith("/AppPresets.ini"));
  EXPECT_FALSE(App().MainWindowMinimized);
  EXPECT_EQ(App().form3, nullptr);  // no rebuild yet, so the EQ string window is not loaded
}

}  // namespace
}  // namespace veq::test
