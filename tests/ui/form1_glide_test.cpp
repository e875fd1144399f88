#include <QDeadlineTimer>
#include <QTest>
#include <array>
#include <cstdlib>
#include <functional>
#include <vector>

#include "form1_fixture.h"

namespace veq::test {
namespace {

// What the window looked like right after one tick of the glide.
struct TickRecord {
  std::array<int, kBandCount> values;
  int glideTicks;
  bool enabled;
};

class Form1GlideTest : public Form1Test {
 protected:
  // Runs the real Timer3 until it disables itself, recording every tick after the window
  // has handled it; `during` may move sliders at a given tick as a user would.
  std::vector<TickRecord> RunGlide(std::function<void(int tick)> during = {}) {
    std::vector<TickRecord> ticks;
    auto connection = QObject::connect(&form->Timer3(), &QTimer::timeout, form, [&] {
      TickRecord record{};
      for (int i = 0; i < kBandCount; ++i) record.values[i] = form->Slider1(i).value();
      record.glideTicks = form->Model().GlideTicks();
      record.enabled = form->Timer3().isActive();
      ticks.push_back(record);
      if (during) during(static_cast<int>(ticks.size()));
    });
    form->StartGlide();
    QDeadlineTimer deadline(20000);
    while (form->Timer3().isActive() && !deadline.hasExpired()) QTest::qWait(5);
    QObject::disconnect(connection);
    return ticks;
  }
};

TEST_F(Form1GlideTest, FlattensFullScaleBandsAndStopsAtItsThirtyThirdTick) {
  for (int i = 0; i < kBandCount; ++i) form->Slider1(i).setValue(i % 2 ? 12 : -12);
  const std::vector<TickRecord> ticks = RunGlide();
  ASSERT_EQ(ticks.size(), 33u);
  for (int tick = 1; tick <= 33; ++tick) {
    SCOPED_TRACE(tick);
    const TickRecord& record = ticks[tick - 1];
    for (int i = 0; i < kBandCount; ++i)
      ASSERT_EQ(std::abs(record.values[i]), tick <= 12 ? 12 - tick : 0) << "band " << i;
    EXPECT_EQ(record.glideTicks, tick == 33 ? 0 : tick);
    EXPECT_EQ(record.enabled, tick != 33);
  }
  // Every step went through the bands' own handling.
  for (int i = 0; i < kBandCount; ++i) EXPECT_EQ(App().state.BandGain[i], "-0") << i;
  EXPECT_NE(App().state.EqString.find("equalizer=f=20000:width_type=o:width=1:g=-0"),
            std::string::npos);
  EXPECT_DOUBLE_EQ(Bar(31).y1(), Bar(31).y2());
}

TEST_F(Form1GlideTest, OnlyTheFirstBandDecidesAnotherRound) {
  // A band other than the first that is off 0 at the 33rd tick does not keep it going...
  std::vector<TickRecord> ticks = RunGlide([this](int tick) {
    if (tick == 30) form->Slider1(9).setValue(-12);
  });
  ASSERT_EQ(ticks.size(), 33u);
  EXPECT_EQ(form->Slider1(9).value(), -9);
  QTest::qWait(50);
  EXPECT_EQ(form->Slider1(9).value(), -9);

  // ...the first band does: another 33 ticks, in which every band reaches 0.
  ticks = RunGlide([this](int tick) {
    if (tick == 25) form->Slider1(0).setValue(-12);
  });
  ASSERT_EQ(ticks.size(), 66u);
  EXPECT_EQ(ticks[32].values[0], -4);
  EXPECT_TRUE(ticks[32].enabled);
  EXPECT_EQ(ticks[32].glideTicks, 0);
  EXPECT_EQ(ticks[36].values[0], 0);
  EXPECT_FALSE(ticks[65].enabled);
  for (int i = 0; i < kBandCount; ++i) EXPECT_EQ(form->Slider1(i).value(), 0) << i;
}

}  // namespace
}  // namespace veq::test
