// Undo and redo of the settings under real key presses and clicks on the running window: each
// settled change is one step, and going back gives the settings and the EQ string of that
// moment byte for byte, in the EQ string window too.
#include <QAction>
#include <QMenu>
#include <QTest>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "core/settings_history.h"
#include "platform/slider_style.h"
#include "support/temp_dir.h"
#include "ui/app_state.h"
#include "ui/band_panel_commands.h"
#include "ui/form3.h"

namespace veq {
namespace {

// What a step must give back: the controls, the EQ string and the EQ string window's text.
struct Moment {
  SettingsSnapshot snapshot;
  std::string eqString;
  std::string eqWindow;
};

class UndoTest : public test::AppTest {
 protected:
  void SetUp() override {
    test::AppTest::SetUp();
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    Settle();
  }

  // Lets the change settle into its step (the history takes it once the event has run).
  void Settle() { QTest::qWait(60); }

  Moment Now() {
    Moment moment;
    const EqualizerState& state = App().state;
    for (int i = 0; i < 32; ++i) moment.snapshot.controls.bands[i] = form().Slider1(i).value();
    moment.snapshot.controls.bandWidth = form().Slider3().value();
    moment.snapshot.controls.gainSlider = form().Slider2().value();
    moment.snapshot.controls.rangeMode = state.RangeMode;
    moment.snapshot.controls.lowCutMode = state.LowCutMode;
    moment.eqString = state.EqString;
    moment.eqWindow = App().form3 ? App().form3->Text1->toPlainText().toStdString() : "";
    return moment;
  }

  static void ExpectSame(const Moment& now, const Moment& wanted, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(SameControls(now.snapshot.controls, wanted.snapshot.controls));
    EXPECT_EQ(now.eqString, wanted.eqString);
    EXPECT_EQ(now.eqWindow, wanted.eqWindow);
  }

  void PressOn(QWidget& widget, Qt::Key key, int times = 1) {
    widget.setFocus();
    for (int i = 0; i < times; ++i) QTest::keyClick(&widget, key);
    Settle();
  }

  // The window's keys, pressed while a band slider has the keyboard, as a user who has just
  // moved it would.
  void Undo() {
    QTest::keyClick(&form().Slider1(0), Qt::Key_Z, Qt::ControlModifier);
    Settle();
  }
  void RedoShiftZ() {
    QTest::keyClick(&form().Slider1(0), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
  }
  void RedoY() {
    QTest::keyClick(&form().Slider1(0), Qt::Key_Y, Qt::ControlModifier);
    Settle();
  }

  void WritePresets(const std::string& text) {
    test::WriteFileBytes(program_ / "AppPresets.ini", text);
  }
};

TEST_F(UndoTest, KeyMovesAreUndoneAndRedoneWithTheirEqString) {
  form().Command1(Form1::kShowEqString).click();  // the EQ string window follows each step
  // The keys are the main window's: the user is back in it.
  form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  PressOn(form().Slider1(4), Qt::Key_Up, 3);
  const Moment first = Now();
  PressOn(form().Slider1(20), Qt::Key_Down, 1);
  PressOn(form().Slider1(20), Qt::Key_Down, 1);
  const Moment second = Now();
  PressOn(form().Slider3(), Qt::Key_Right, 1);  // the bandwidth
  const Moment third = Now();
  ASSERT_NE(third.eqString, second.eqString);
  ASSERT_FALSE(third.eqWindow.empty());

  Undo();
  ExpectSame(Now(), second, "the bandwidth undone");
  Undo();
  Moment afterTwo = Now();
  EXPECT_EQ(afterTwo.snapshot.controls.bands[20], 1) << "each key press is a step";
  Undo();
  ExpectSame(Now(), first, "band 21's two presses undone");
  RedoShiftZ();
  RedoY();
  ExpectSame(Now(), second, "redone with Ctrl+Shift+Z and Ctrl+Y");
  RedoY();
  ExpectSame(Now(), third, "redone to the last change");
  RedoY();
  ExpectSame(Now(), third, "nothing more to redo");

  // A new change after an undo drops what could have been redone.
  Undo();
  PressOn(form().Slider1(0), Qt::Key_Up, 1);
  const Moment branched = Now();
  RedoY();
  ExpectSame(Now(), branched, "no redo after a new change");
}

TEST_F(UndoTest, ADragIsOneStep) {
  PressOn(form().Slider1(3), Qt::Key_Down, 1);  // the EQ string is first built
  QSlider& slider = form().Slider1(10);
  const Moment before = Now();
  const std::size_t steps = form().History().UndoSteps();
  const QPoint from = ThumbCentreAt(slider, slider.value()).toPoint();
  QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, from);
  for (int dy = 4; dy <= 60; dy += 4) {
    QMouseEvent move(QEvent::MouseMove, QPointF(from.x(), from.y() - dy),
                     slider.mapToGlobal(QPointF(from.x(), from.y() - dy)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &move);
    QTest::qWait(60);  // longer than a settle: the held drag is still no step
  }
  EXPECT_EQ(form().History().UndoSteps(), steps) << "no step while the drag is held";
  QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(from.x(), from.y() - 60));
  Settle();
  ASSERT_LT(slider.value(), -2) << "the drag moved the band up";
  EXPECT_EQ(form().History().UndoSteps(), steps + 1);
  Undo();
  ExpectSame(Now(), before, "the whole drag undone");
}

TEST_F(UndoTest, APresetLoadARangeChangeAndAGlideAreOneStepEach) {
  WritePresets(
      "[Preset#2]\r\nFrequency=3:2:1:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:-1:-2:-3:-4:"
      "LowCut=0:Range=0:BandWidth=012:AudioGain=140\r\n");
  PressOn(form().Slider1(16), Qt::Key_Up, 5);
  const Moment user = Now();

  QTest::mouseClick(&form().Option1(2), Qt::LeftButton);
  Settle();
  ASSERT_EQ(form().Slider1(0).value(), 3);
  const Moment preset = Now();
  QTest::mouseClick(&form().Option2(1), Qt::LeftButton);  // +/- 6 db: every band to 0
  Settle();
  const Moment range = Now();
  ASSERT_EQ(range.snapshot.controls.rangeMode, 1);
  QTest::mouseClick(&form().Option2(0), Qt::LeftButton);
  Settle();
  PressOn(form().Slider1(5), Qt::Key_PageUp, 2);
  const Moment beforeGlide = Now();
  QTest::mouseClick(&form().Option1(0), Qt::LeftButton);  // "No Preset" glides to flat
  ASSERT_TRUE(test::WaitFor([this] { return !form().Timer3().isActive(); }, 20000));
  Settle();
  const Moment flat = Now();
  ASSERT_EQ(flat.snapshot.controls.bands[5], 0);

  Undo();
  ExpectSame(Now(), beforeGlide, "the glide undone in one step");
  RedoY();
  ExpectSame(Now(), flat, "the glide redone");
  Undo();
  Undo();
  Undo();
  ExpectSame(Now(), range, "back to the range change");
  Undo();
  ExpectSame(Now(), preset, "the range change undone");
  EXPECT_EQ(form().Label7(Form1::kRangeStatus).text(), "EQ Range: +/- 12 db");
  Undo();
  ExpectSame(Now(), user, "the preset load undone in one step");
  RedoShiftZ();
  ExpectSame(Now(), preset, "the preset load redone");
}

TEST_F(UndoTest, AHundredStepsGoBackAndSavingAPresetIsNoStep) {
  const Moment start = Now();
  // 120 steps: every press of a band's key one step.
  for (int i = 0; i < 120; ++i) {
    QSlider& slider = form().Slider1(i % 32);
    slider.setFocus();
    QTest::keyClick(&slider, i % 64 < 32 ? Qt::Key_Up : Qt::Key_Down);
    QTest::qWait(5);
  }
  Settle();
  const Moment last = Now();
  EXPECT_GE(form().History().UndoSteps(), 100u);

  // Saving a preset writes a file; it neither is a step nor clears the steps.
  QTest::mouseClick(&form().Option1(3), Qt::LeftButton);
  Settle();
  const Moment loaded = Now();
  const std::size_t steps = form().History().UndoSteps();
  QTest::mouseClick(&form().Command1(Form1::kSavePreset), Qt::LeftButton);
  Settle();
  EXPECT_EQ(form().History().UndoSteps(), steps);
  const std::string saved = test::ReadFileBytes(program_ / "AppPresets.ini");
  Undo();
  ExpectSame(Now(), last, "the preset load before the save undone");
  EXPECT_EQ(test::ReadFileBytes(program_ / "AppPresets.ini"), saved) << "the save stays";
  RedoY();
  ExpectSame(Now(), loaded, "redone");

  for (int i = 0; i < 101; ++i) Undo();
  const Moment back = Now();
  // 100 of the 120 presses taken back, and the preset's load: bands 0 to 19 still carry theirs.
  int moved = 0;
  for (int band = 0; band < 32; ++band) moved += back.snapshot.controls.bands[band] != 0;
  EXPECT_GT(moved, 0);
  EXPECT_FALSE(SameControls(back.snapshot.controls, last.snapshot.controls));
  (void)start;
}

TEST_F(UndoTest, UndoDuringTheGlideStopsItAndGoesBackToWhereItStarted) {
  PressOn(form().Slider1(7), Qt::Key_PageUp, 2);
  PressOn(form().Slider1(25), Qt::Key_PageDown, 1);
  const Moment before = Now();
  QTest::mouseClick(&form().Option1(0), Qt::LeftButton);
  ASSERT_TRUE(form().Timer3().isActive());
  QTest::qWait(30);  // a few ticks of the glide
  Undo();
  EXPECT_FALSE(form().Timer3().isActive());
  ExpectSame(Now(), before, "back to where the glide started");
}

TEST_F(UndoTest, TheBandPanelsHoverHelpListsEachCommandWithItsKeys) {
  const std::string help = form().Picture1(0).toolTip().toStdString();
  for (const char* entry : {"Right click for the menu", "Undo (Ctrl+Z)",
                            "Redo (Ctrl+Shift+Z or Ctrl+Y)", "Bypass: Hear the Source (B)",
                            "Loudness-Matched Compare (L)", "Import Curve", "Export Settings"}) {
    EXPECT_NE(help.find(entry), std::string::npos) << entry << " in " << help;
  }
}

TEST_F(UndoTest, AChangeOfASettingEndsTheBypassAndTheLevelMatchFollowsIt) {
  PressOn(form().Slider1(18), Qt::Key_Up, 1);
  QTest::keyClick(&form().Slider1(18), Qt::Key_B);
  EXPECT_TRUE(form().Bypassed());
  EXPECT_EQ(form().StatusNoteText(), "Bypassed: hearing the source");
  EXPECT_EQ(App().state.EqString, Now().eqString);
  PressOn(form().Slider2(), Qt::Key_Right, 1);  // the gain: no band's filter changes
  EXPECT_FALSE(form().Bypassed());
  EXPECT_EQ(form().StatusNoteText(), "");

  QTest::keyClick(&form().Slider1(18), Qt::Key_L);
  const std::string first = form().StatusNoteText();
  EXPECT_EQ(first.rfind("Level matched: ", 0), 0u) << first;
  PressOn(form().Slider1(18), Qt::Key_Home);  // +12 db: the correction grows
  EXPECT_TRUE(form().LevelMatched());
  EXPECT_NE(form().StatusNoteText(), first);
  EXPECT_EQ(form().StatusNoteText().rfind("Level matched: -", 0), 0u) << form().StatusNoteText();
  QTest::keyClick(&form().Slider1(18), Qt::Key_L);
  EXPECT_EQ(form().StatusNoteText(), "");
}

}  // namespace
}  // namespace veq
