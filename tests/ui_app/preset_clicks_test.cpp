// The preset, range and low-cut options under real mouse clicks on the running window.
#include <QTest>
#include <string>

#include "app_fixture.h"
#include "support/temp_dir.h"
#include "ui/app_state.h"

namespace veq {
namespace {

class PresetClickTest : public test::AppTest {
 protected:
  void WritePresets(const std::string& text) {
    test::WriteFileBytes(program_ / "AppPresets.ini", text);
  }

  static void Click(QWidget& option) { QTest::mouseClick(&option, Qt::LeftButton); }

  // Which options show selected, group by group: "0010000 10 01" is preset 2, the first
  // range option and the second low-cut option.
  std::string Selection() {
    std::string shown;
    for (int i = 0; i <= 6; ++i) shown += form().Option1(i).isChecked() ? '1' : '0';
    shown += ' ';
    for (int i = 0; i <= 1; ++i) shown += form().Option2(i).isChecked() ? '1' : '0';
    shown += ' ';
    for (int i = 0; i <= 1; ++i) shown += form().Option3(i).isChecked() ? '1' : '0';
    return shown;
  }

  void WaitForTheGlide() {
    ASSERT_TRUE(form().Timer3().isActive()) << "the glide started";
    ASSERT_TRUE(test::WaitFor([this] { return !form().Timer3().isActive(); }, 20000));
    for (int i = 0; i < 32; ++i) ASSERT_EQ(form().Slider1(i).value(), 0) << i;
  }
};

TEST_F(PresetClickTest, TheSelectedPresetClickedAgainReloadsIt) {
  WritePresets(
      "[Preset#2]\r\nFrequency=3:2:1:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:-1:-2:-3:-4:"
      "LowCut=0:Range=1:BandWidth=012:AudioGain=140\r\n");
  Click(form().Option1(2));
  EXPECT_EQ(Selection(), "0010000 01 10");
  EXPECT_EQ(form().Slider1(0).value(), 3);
  const std::string chain = App().state.EqString;

  form().Slider1(0).setValue(-5);
  form().Slider3().setValue(100);
  Click(form().Option1(2));
  EXPECT_EQ(Selection(), "0010000 01 10");
  EXPECT_EQ(form().Slider1(0).value(), 3);
  EXPECT_EQ(form().Slider3().value(), 12);
  EXPECT_EQ(App().state.EqString, chain);
  EXPECT_EQ(form().Label7(Form1::kPresetStatus).text(), "Preset Settings: 2");
}

TEST_F(PresetClickTest, NoPresetClickedTwiceGlidesTwice) {
  // "No Preset" is the option selected at start-up.
  for (int click = 1; click <= 2; ++click) {
    SCOPED_TRACE(click);
    for (int i = 0; i < 32; ++i) form().Slider1(i).setValue(i % 2 ? 5 : -5);
    Click(form().Option1(0));
    EXPECT_EQ(Selection(), "1000000 01 01") << "the fallback's range and low cut";
    WaitForTheGlide();
  }
}

TEST_F(PresetClickTest, RangeAndLowCutKeepTheirOwnSelection) {
  // Range and low cut digits that select neither option: the presets keep both as they are.
  WritePresets(
      "[Preset#4]\r\nFrequency=1:2:LowCut=7:Range=7:BandWidth=020\r\n"
      "[Preset#5]\r\nFrequency=-1:-2:LowCut=8:Range=8:BandWidth=030\r\n");
  Click(form().Option2(1));
  Click(form().Option3(0));
  EXPECT_EQ(Selection(), "1000000 01 10");

  Click(form().Option1(4));
  Click(form().Option1(4));
  EXPECT_EQ(Selection(), "0000100 01 10");
  EXPECT_EQ(form().Slider3().value(), 20);
  Click(form().Option1(5));
  EXPECT_EQ(Selection(), "0000010 01 10");
  EXPECT_EQ(form().Slider1(1).value(), -2);
  EXPECT_EQ(App().state.RangeMode, 1);
  EXPECT_EQ(App().state.LowCutMode, 0);

  // A range click changes only the range; the band reset it makes is its own.
  Click(form().Option2(0));
  EXPECT_EQ(Selection(), "0000010 10 10");
  EXPECT_EQ(form().Slider1(1).value(), 0);
}

}  // namespace
}  // namespace veq
