#include "platform/text_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <vector>

#include "platform/appearance.h"
#include "platform/colors.h"
#include "platform/window.h"

namespace veq {
namespace {

TEST(TextBoxTest, ChangeOnProgramAndTypedText) {
  Window window;
  auto* box = new TextBox("<%InputFile%>", &window);
  window.ShowModeless();
  std::vector<QString> seen;
  QObject::connect(box, &TextBox::Change, [&] { seen.push_back(box->text()); });
  box->setText("/tmp/a.wav");
  EXPECT_EQ(seen, (std::vector<QString>{"/tmp/a.wav"}));
  box->setText("/tmp/a.wav");
  EXPECT_EQ(seen.size(), 1u);
  box->setFocus();
  box->end(false);
  QTest::keyClicks(box, "x");
  EXPECT_EQ(seen.back(), "/tmp/a.wavx");
  box->CaretToStart();
  EXPECT_EQ(box->cursorPosition(), 0);
}

TEST(TextBoxTest, BackColour) {
  Window window;
  auto* box = new TextBox("", &window);
  SetBackColor(*box, FromPacked(kPackedButtonFace));
  EXPECT_EQ(box->palette().color(QPalette::Base), ButtonFaceColor());
}

TEST(TextAreaTest, ChangeOnProgramAndTypedTextWithoutWrapping) {
  Window window;
  window.resize(600, 300);
  auto* area = new TextArea(&window);
  area->setGeometry(8, 8, 553, 193);
  window.ShowModeless();
  std::vector<QString> seen;
  QObject::connect(area, &TextArea::Change, [&] { seen.push_back(area->toPlainText()); });

  const QString chain = QString(2000, 'e');
  area->setPlainText(chain);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), chain);
  EXPECT_EQ(area->document()->lineCount(), 1) << "long lines do not wrap";
  EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_GT(area->horizontalScrollBar()->maximum(), 0);

  area->setPlainText("a\r\nb");
  EXPECT_EQ(area->toPlainText(), "a\nb");

  area->setFocus();
  area->moveCursor(QTextCursor::End);
  const size_t before = seen.size();
  QTest::keyClicks(area, "c");
  EXPECT_GT(seen.size(), before);
  EXPECT_EQ(seen.back(), "a\nbc");
  area->CaretToStart();
  EXPECT_EQ(area->textCursor().position(), 0);
}

TEST(TextAreaTest, TheLatestTextReachesTheDisplayWhenShownOrAtTheNextPass) {
  Window window;
  window.resize(600, 300);
  auto* area = new TextArea(&window);
  area->setGeometry(8, 8, 553, 193);
  int changes = 0;
  QObject::connect(area, &TextArea::Change, [&] { ++changes; });
  // What the display holds, read past the box's own functions.
  const auto shown = [area] {
    return static_cast<QPlainTextEdit*>(area)->document()->toPlainText();
  };

  // Written while hidden, several times: every write raises Change; showing shows the last.
  area->setPlainText("first");
  area->setPlainText("");
  area->setPlainText("second\r\nline");
  EXPECT_EQ(changes, 3);
  window.ShowModeless();
  QApplication::processEvents();
  EXPECT_EQ(shown(), "second\nline");

  // Written twice in one handler while visible: the next pass of the event loop shows the last.
  area->setPlainText("a");
  area->setPlainText("b");
  EXPECT_EQ(changes, 5);
  QApplication::processEvents();
  EXPECT_EQ(shown(), "b");

  // A key pressed right after a write edits the written text.
  area->setPlainText("typed");
  area->setFocus();
  QTest::keyClicks(area, "x");
  EXPECT_EQ(area->toPlainText(), "xtyped");
  EXPECT_EQ(changes, 7);
}

}  // namespace
}  // namespace veq
