#include <QTest>
#include <QWindow>

#include "form1_fixture.h"

namespace veq::test {
namespace {

TEST_F(Form1Test, DraggedSizeSnapsBack) {
  const QSize sizes[] = {{800, 200}, {1400, 600}, {1170, 100}};
  for (const QSize& size : sizes) {
    SCOPED_TRACE(size.width());
    form->windowHandle()->resize(size);  // as the window system reports a drag
    QApplication::processEvents();
    EXPECT_EQ(form->frameGeometry().size(), QSize(1170, 361));
    form->resize(size);
    QApplication::processEvents();
    EXPECT_EQ(form->frameGeometry().size(), QSize(1170, 361));
  }
}

TEST_F(Form1Test, MinimizeAndRestoreSetAndClearTheFlag) {
  form->showMinimized();
  QApplication::processEvents();
  EXPECT_TRUE(App().MainWindowMinimized);
  form->showNormal();
  QApplication::processEvents();
  EXPECT_FALSE(App().MainWindowMinimized);
  EXPECT_EQ(form->frameGeometry().size(), QSize(1170, 361));
}

}  // namespace
}  // namespace veq::test
