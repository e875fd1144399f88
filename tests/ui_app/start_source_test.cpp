// A source file named on the command line, opened as the window starts.
#include <QColor>

#include "app_fixture.h"
#include "support/audio_tools.h"
#include "ui/app_state.h"

namespace veq {
namespace {

using test::AppTest;

class StartSourceTest : public AppTest {
 protected:
  void SetUp() override {
    source_ = work_ / "named at start 'q'.wav";
    test::GenerateAudio(source_, 4);
    startSource_ = source_.string();
    AppTest::SetUp();
  }

  std::filesystem::path source_;
};

TEST_F(StartSourceTest, TheFileIsOpenedAsOpenSourceOpensItWithoutTheDialog) {
  // The window is shown first; the file is opened from the event loop.
  EXPECT_TRUE(form().isVisible());
  EXPECT_FALSE(form().Command1(3).isEnabled());
  ASSERT_TRUE(test::WaitFor([] { return !App().SourceDuration.empty(); }, 20000));
  ASSERT_TRUE(WaitForProbe());

  EXPECT_TRUE(requests_.empty()) << "no dialog was shown";
  EXPECT_EQ(App().SourceShortPath, source_.string());
  EXPECT_EQ(form().Text1().text().toStdString(), source_.string());
  EXPECT_EQ(form().Text1().palette().color(QPalette::Base), QColor(192, 192, 192));
  for (int i : {2, 3, 6, 7, 8}) EXPECT_TRUE(form().Command1(i).isEnabled()) << i;
  EXPECT_EQ(App().SourceDuration, "4") << "from the real ffprobe";
  EXPECT_EQ(App().SourceSampleRate, 44100);
}

TEST_F(AppTest, WithoutAStartFileNothingIsOpened) {
  test::WaitFor([] { return false; }, 300);
  EXPECT_EQ(App().SourceShortPath, "");
  EXPECT_EQ(form().Text1().text(), "<%InputFile%>");
  EXPECT_FALSE(form().Command1(2).isEnabled());
  EXPECT_EQ(App().SourceDuration, "");
}

}  // namespace
}  // namespace veq
