// The warning before bad output, in the band read-out's place in the status strip.
#include <QFontMetrics>
#include <QTest>

#include "core_response/chain_state.h"
#include "curve_fixture.h"
#include "ui/output_warning.h"

namespace veq::test {
namespace {

class WarningTest : public CurveTest {
 protected:
  std::string Readout() const {
    QApplication::processEvents();
    return form->Label7(7).text().toStdString();
  }
  QColor ReadoutColor() const { return form->Label7(7).palette().color(QPalette::WindowText); }
};

TEST_F(WarningTest, APeakAboveTheScaleTakesTheReadoutsPlaceWhileItHolds) {
  SetAllBands(-6);  // every band up 6 dB at bandwidth 1
  ASSERT_NEAR(DensePeakDb(ModelChain(App().state), 44100), 29.5, 0.05);
  const std::string warning = Readout();
  EXPECT_EQ(warning, "Warning: peak +29.5db > +12db");
  EXPECT_NE(form->Label7(7).toolTip().toStdString().find("master gain included"),
            std::string::npos);
  EXPECT_EQ(ReadoutColor(), QColor(176, 0, 0));
  EXPECT_EQ(form->Label7(4).text(), "Selected Frequency: 20K") << "the band read-out stays";

  // Another change that keeps the peak above keeps the warning, with the new peak.
  form->Slider1(20).setValue(-12);
  const std::string higher = Readout();
  EXPECT_EQ(higher.rfind("Warning: peak +", 0), 0u) << higher;
  EXPECT_NE(higher, warning);

  // Back on the scale, the read-out of the last change shows again.
  SetAllBands(0);
  form->Slider1(9).setValue(-4);
  EXPECT_EQ(Readout(), "Selected Frequency Value: 4db");
  EXPECT_EQ(form->Label7(7).toolTip(), "");
  EXPECT_EQ(ReadoutColor(), QColor(64, 64, 64));
}

TEST_F(WarningTest, TheMasterGainCountsAndSoDoesTheRange) {
  form->Slider1(12).setValue(-5);  // +5 dB
  form->Slider2().setValue(10);    // and +6 dB more: on the 12 dB scale
  EXPECT_EQ(Readout(), "Selected Frequency Value: 5db");

  // The narrow range resets the bands; +6.02 dB of gain shows as +6.0, not above +6.
  QTest::mouseClick(&form->Option2(1), Qt::LeftButton);
  EXPECT_EQ(Readout(), "Selected Frequency Value: -0db");
  form->Slider1(12).setValue(-3);
  EXPECT_EQ(Readout(), "Warning: peak +9.0db > +6db");
  form->Slider2().setValue(5);
  EXPECT_EQ(Readout(), "Selected Frequency Value: 3db");
}

TEST_F(WarningTest, AFilterLeftOutForABandwidthTooWideIsNamed) {
  form->Slider3().setValue(207);
  EXPECT_EQ(Readout(), "Selected Frequency Value:  0db") << "207 still runs at 44.1 kHz";
  form->Slider3().setValue(208);
  EXPECT_EQ(Readout(), "20K band left out at 44100Hz");
  EXPECT_NE(form->Label7(7).toolTip().toStdString().find("Preview and Save As leave it out"),
            std::string::npos);
  EXPECT_EQ(ReadoutColor(), QColor(176, 0, 0));
  form->Slider3().setFocus();
  QTest::keyClick(&form->Slider3(), Qt::Key_End);
  ASSERT_EQ(App().state.BandWidth, 254);
  EXPECT_EQ(Readout(), "20K band left out at 44100Hz");
  QTest::keyClick(&form->Slider3(), Qt::Key_Home);
  ASSERT_EQ(App().state.BandWidth, 1);
  EXPECT_EQ(Readout(), "Selected Frequency Value:  0db");
  form->Slider3().setValue(100);
  EXPECT_EQ(Readout(), "Selected Frequency Value:  0db") << "the designed read-out is back";
}

TEST_F(WarningTest, EveryWarningFitsItsLabel) {
  const QFontMetrics metrics(form->Label7(7).font());
  const int room = form->Label7(7).width();
  // The widest the peak gets (all bands up 12 dB over many octaves, double gain), and the
  // filters that fail at the common rates with the widest bandwidths.
  std::vector<std::string> texts;
  for (int rangeMode : {0, 1}) {
    const auto loudest = CheckOutput(ModelChain(test::MakeState(1, 60, 2.0, {"12"})), 44100,
                                     static_cast<std::int16_t>(rangeMode));
    ASSERT_TRUE(loudest.has_value());
    texts.push_back(loudest->text);
  }
  for (int rate : {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 192000}) {
    for (int width : {150, 208, 254}) {
      for (int lowCut : {0, 1}) {
        const auto warning =
            CheckOutput(ModelChain(test::MakeState(lowCut, width, 1.0, {"-0"})), rate, 0);
        if (warning) texts.push_back(warning->text);
      }
    }
  }
  ChainModel two;
  two.filters = {{29, 12500, 2000, 0}, {31, 20000, 1, 0}};
  texts.push_back(CheckOutput(two, 40000, 0)->text);
  ASSERT_GT(texts.size(), 20u);
  for (const std::string& text : texts) {
    EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(text)), room) << text;
  }
}

}  // namespace
}  // namespace veq::test
