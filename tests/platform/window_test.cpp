#include "platform/window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "platform/program_icon.h"

namespace veq {
namespace {

void DeleteUnloadedWindows() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(WindowTest, LoadsHiddenAndKeepsOuterSizeInTwips) {
  Window main;
  EXPECT_FALSE(main.isVisible());
  main.SetOuterHeightTwips(5310);
  main.SetOuterWidthTwips(17550);
  EXPECT_EQ(main.frameGeometry().size(), QSize(1170, 354));
  main.ShowModeless();
  EXPECT_TRUE(main.isVisible());
  main.SetOuterSizeTwips(17550, 5415);
  EXPECT_EQ(main.frameGeometry().size(), QSize(1170, 361));
  EXPECT_EQ(main.OuterWidthTwips(), 17550);
  EXPECT_EQ(main.OuterHeightTwips(), 5415);
  // The offscreen platform gives windows a frame: the outer size holds it, so the client
  // area inside is smaller on both sides.
  EXPECT_LT(main.InnerWidth(), 1170);
  EXPECT_LT(main.InnerHeight(), 361);
}

TEST(WindowTest, OwnedWindowsAreDialogsAboveTheirOwner) {
  Window main;
  Window saving(&main, WindowKind::kFixedDialog);
  EXPECT_TRUE(saving.isWindow());
  EXPECT_EQ(saving.parentWidget(), &main);
  EXPECT_EQ(saving.windowType(), Qt::Dialog);
  EXPECT_FALSE(main.windowFlags() & Qt::WindowMaximizeButtonHint);
  saving.SetOuterSizeTwips(6900, 3420);
  EXPECT_EQ(saving.frameGeometry().size(), QSize(460, 228));
  EXPECT_EQ(saving.minimumSize(), saving.size()) << "fixed: the user cannot resize it";
  EXPECT_EQ(saving.maximumSize(), saving.size());
}

// Equal gaps on both sides, give or take the odd pixel.
void ExpectCentredIn(const QRect& inner, const QRect& outer) {
  EXPECT_NEAR(inner.left() - outer.left(), outer.right() - inner.right(), 1);
  EXPECT_NEAR(inner.top() - outer.top(), outer.bottom() - inner.bottom(), 1);
}

TEST(WindowTest, FirstShowCentresOnOwnerOrScreen) {
  Window main;
  main.setGeometry(100, 100, 1170, 361);
  main.ShowModeless();
  Window strings(&main, WindowKind::kSizableDialog);
  strings.resize(572, 254);
  strings.SetStartPosition(StartPosition::kCentreOwner);
  strings.ShowModeless();
  ExpectCentredIn(strings.frameGeometry(), main.frameGeometry());
  strings.move(0, 0);
  strings.hide();
  strings.ShowModeless();
  EXPECT_EQ(strings.pos(), QPoint(0, 0)) << "only the first show places the window";

  Window centred;
  centred.resize(200, 100);
  centred.SetStartPosition(StartPosition::kCentreScreen);
  centred.ShowModeless();
  ExpectCentredIn(centred.frameGeometry(), centred.screen()->availableGeometry());
}

TEST(WindowTest, MinimizeAndRestoreRaiseResize) {
  Window main;
  main.ShowModeless();
  std::vector<bool> minimized;
  QObject::connect(&main, &Window::Resize, [&] { minimized.push_back(main.isMinimized()); });
  main.showMinimized();
  main.showNormal();
  ASSERT_GE(minimized.size(), 2u);
  EXPECT_TRUE(minimized.front());
  EXPECT_FALSE(minimized.back());
}

TEST(WindowTest, IconIsSettable) {
  Window main;
  main.setWindowIcon(ProgramIcon());
  Window saving(&main, WindowKind::kFixedDialog);
  saving.setWindowIcon(main.windowIcon());
  EXPECT_FALSE(saving.windowIcon().isNull());
  EXPECT_EQ(saving.windowIcon().cacheKey(), main.windowIcon().cacheKey());
}

TEST(WindowTest, CloseUnloadsOnceAndDestroysLater) {
  auto* window = new Window;
  QPointer<Window> alive(window);
  auto* timer = new QTimer(window);
  timer->start(10);
  int unloading = 0;
  QObject::connect(window, &Window::Unloading, [&] {
    ++unloading;
    window->Unload();  // a clean-up that unloads again is ignored
  });
  window->ShowModeless();
  window->close();
  EXPECT_EQ(unloading, 1);
  EXPECT_TRUE(window->IsUnloaded());
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(timer->isActive());
  window->Unload();
  EXPECT_EQ(unloading, 1);
  DeleteUnloadedWindows();
  EXPECT_TRUE(alive.isNull());
}

}  // namespace
}  // namespace veq
