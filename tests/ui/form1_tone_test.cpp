#include <QTest>
#include <vector>

#include "core/band_table.h"
#include "form1_fixture.h"
#include "platform/slider_style.h"

namespace veq::test {
namespace {

std::string EqWindowText() {
  return App().form3 ? App().form3->Text1->toPlainText().toStdString() : std::string();
}

TEST_F(Form1Test, BandSliderKeyRebuildsTheEqStringAndItsWindow) {
  form->Slider1(5).setFocus();
  QTest::keyClick(&form->Slider1(5), Qt::Key_Down);  // one step down: a cut of 1 dB
  EXPECT_EQ(form->Slider1(5).value(), 1);
  EXPECT_EQ(App().state.BandGain[5], "-1");
  EXPECT_EQ(App().state.BandGain[4], "0");
  const std::string& chain = App().state.EqString;
  EXPECT_NE(chain.find("equalizer=f=40:width_type=o:width=1:g=-1,"), std::string::npos);
  EXPECT_EQ(chain.rfind("equalizer=f=19:width_type=o:width=1:g=0,", 0), 0u);
  EXPECT_EQ(EqWindowText(), chain);
  EXPECT_TRUE(App().form3->isHidden());
  EXPECT_EQ(form->Label7(4).text(), "Selected Frequency: 40hz");
  EXPECT_EQ(form->Label7(7).text(), "Selected Frequency Value: -1db");
}

TEST_F(Form1Test, RangeOptionsResetTheBandsUnderNewLimits) {
  form->Slider1(3).setValue(-12);
  QTest::mouseClick(&form->Option2(1), Qt::LeftButton);
  ASSERT_TRUE(form->Option2(1).isChecked());
  EXPECT_EQ(App().state.RangeMode, 1);
  for (int i = 0; i < kBandCount; ++i) {
    EXPECT_EQ(form->Slider1(i).minimum(), -6);
    EXPECT_EQ(form->Slider1(i).maximum(), 6);
    EXPECT_EQ(form->Slider1(i).tickInterval(), 1);
    EXPECT_EQ(form->Slider1(i).value(), 0);
  }
  EXPECT_EQ(App().state.BandGain[3], "-0");  // the band that moved was rebuilt
  EXPECT_EQ(App().state.BandGain[4], "0");   // the others did not change
  EXPECT_EQ(form->Label2(0).text(), "+6db");
  EXPECT_EQ(form->Label2(1).text(), "-6db");
  EXPECT_EQ(form->Label7(1).text(), "EQ Range: +/- 6 db");

  QTest::mouseClick(&form->Option2(0), Qt::LeftButton);
  EXPECT_EQ(App().state.RangeMode, 0);
  EXPECT_EQ(form->Slider1(31).minimum(), -12);
  EXPECT_EQ(form->Slider1(31).tickInterval(), 2);
  EXPECT_EQ(form->Label2(0).text(), "+12db");
  EXPECT_EQ(form->Label7(1).text(), "EQ Range: +/- 12 db");
}

TEST_F(Form1Test, LowCutOptionTakesEffectAtTheNextRebuild) {
  form->Slider1(10).setValue(2);
  const std::string before = App().state.EqString;
  QTest::mouseClick(&form->Option3(0), Qt::LeftButton);
  EXPECT_EQ(App().state.LowCutMode, 0);
  EXPECT_EQ(form->Label7(2).text(), "Low Cut Filter: On");
  EXPECT_EQ(App().state.EqString, before);
  form->Slider1(10).setValue(3);
  EXPECT_EQ(App().state.EqString.rfind("equalizer=f=1:width_type=o:width=25:g=-5,", 0), 0u);
  QTest::mouseClick(&form->Option3(1), Qt::LeftButton);
  EXPECT_EQ(App().state.LowCutMode, 1);
  EXPECT_EQ(form->Label7(2).text(), "Low Cut Filter: Off");
}

TEST_F(Form1Test, BandwidthSliderUpdatesEveryBand) {
  form->CopyEqString();  // as the clipboard button does
  ASSERT_EQ(form->Command1(8).text(), "Data On Clipboard");
  form->Slider3().setValue(25);
  EXPECT_EQ(App().state.BandWidth, 25);
  EXPECT_EQ(form->Label8(3).text(), "Current Bandwidth Settings: 025 Hz");
  EXPECT_EQ(form->Label7(6).text(), "Current Bandwidth: 025 Hz");
  EXPECT_EQ(form->Command1(8).text(), "EQ String > Clipboard");
  for (int i = 0; i < kBandCount; ++i) EXPECT_EQ(App().state.BandGain[i], "-0") << i;
  const std::string& chain = App().state.EqString;
  std::size_t pieces = 0;
  for (std::size_t at = chain.find(":width=25:g=-0"); at != std::string::npos;
       at = chain.find(":width=25:g=-0", at + 1))
    ++pieces;
  EXPECT_EQ(pieces, static_cast<std::size_t>(kBandCount));
  EXPECT_EQ(EqWindowText(), chain);
}

TEST_F(Form1Test, EachBandwidthDragStepIsHandledOnce) {
  QSlider& bandwidth = form->Slider3();
  bandwidth.setFocus();
  QTest::keyClick(&bandwidth, Qt::Key_Right);  // the first rebuild loads the EQ string window
  ASSERT_TRUE(App().form3);
  // What one handling writes into the EQ string window, measured on one key step.
  int writes = 0;
  QObject::connect(App().form3->Text1, &TextArea::Change, [&] { ++writes; });
  QTest::keyClick(&bandwidth, Qt::Key_Right);
  const int writesPerHandling = writes;
  ASSERT_GT(writesPerHandling, 0);
  writes = 0;

  // A real drag of the thumb, six steps of ten pixels.
  const QPoint start = ThumbCentreAt(bandwidth, bandwidth.value()).toPoint();
  QTest::mousePress(&bandwidth, Qt::LeftButton, {}, start);
  std::vector<int> values;
  for (int step = 1; step <= 6; ++step) {
    QTest::mouseMove(&bandwidth, start + QPoint(10 * step, 0));
    values.push_back(bandwidth.value());
  }
  QTest::mouseRelease(&bandwidth, Qt::LeftButton, {}, start + QPoint(60, 0));
  for (size_t i = 1; i < values.size(); ++i) ASSERT_GT(values[i], values[i - 1]);
  EXPECT_EQ(writes, 6 * writesPerHandling) << "6 handlings, not 12";
  EXPECT_EQ(App().state.BandWidth, values.back());
  EXPECT_EQ(EqWindowText(), App().state.EqString);
}

TEST_F(Form1Test, GainLabelsStepAndResetTheGain) {
  struct Case {
    int label;
    int before;
    int after;
    const char* readout;
  };
  const Case cases[] = {{2, 5, 6, "Gain:120%"},      {1, 5, 4, "Gain:80%"},
                        {0, 5, 0, "Gain:0%"},        {2, 10, 10, "Gain:200%"},
                        {1, -10, -10, "Gain:-200%"}, {3, 7, 7, "Gain:140%"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    form->Slider2().setValue(c.before);
    QTest::mouseClick(&form->Label4(c.label), Qt::LeftButton);
    EXPECT_EQ(form->Slider2().value(), c.after);
    EXPECT_DOUBLE_EQ(App().state.MasterGain, c.after / 5.0);
    EXPECT_EQ(form->Label4(3).text(), c.readout);
  }
  // A press on a label let go outside it is no click.
  form->Slider2().setValue(5);
  QLabel& increase = form->Label4(2);
  QTest::mousePress(&increase, Qt::LeftButton, {}, increase.rect().center());
  QTest::mouseRelease(&increase, Qt::LeftButton, {}, increase.rect().bottomRight() + QPoint(5, 5));
  EXPECT_EQ(form->Slider2().value(), 5);
  form->CopyEqString();  // as the clipboard button does
  ASSERT_EQ(form->Command1(8).text(), "Data On Clipboard");
  form->Slider2().setValue(-3);
  EXPECT_EQ(form->Label7(5).text(), "Gain Settings -60% Of Source");
  EXPECT_EQ(form->Command1(8).text(), "EQ String > Clipboard");
}

}  // namespace
}  // namespace veq::test
