#include "platform/text_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <string>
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

// A chain of filters on one line, like the equalizer's EQ string, different for each `seed`.
QString FilterLine(int seed) {
  QString line;
  for (int band = 0; band < 32; ++band) {
    if (band > 0) line += ',';
    line += QString("equalizer=f=%1:t=q:w=%2:g=%3")
                .arg(20 + band * 37)
                .arg(seed % 5 + 1)
                .arg((band + seed) % 25 - 12);
  }
  return line;
}

// A formatted text leaves the box as a plain setting of it does: the same text, the caret at
// the start with nothing selected, nothing to undo, not modified, scrolled to the caret, the
// same picture and the same answer to the next key, from whatever state the user left.
TEST(TextAreaTest, AFormattedTextLeavesTheBoxAsAPlainSettingDoes) {
  Window window;
  window.resize(1200, 300);
  auto* formatted = new TextArea(&window);
  auto* plain = new TextArea(&window);
  formatted->setGeometry(8, 8, 553, 193);
  plain->setGeometry(600, 8, 553, 193);
  // A caret would blink in one of them only.
  formatted->setCursorWidth(0);
  plain->setCursorWidth(0);
  window.ShowModeless();
  // Both start from a line the program formatted, then the user does the same to both.
  const auto start = [&](const QString& text) {
    formatted->SetFormattedText(text);
    plain->SetFormattedText(text);
    QApplication::processEvents();
  };
  const auto keys = [&](const std::function<void(TextArea*)>& press) {
    for (TextArea* box : {formatted, plain}) {
      box->setFocus();
      press(box);
    }
    QApplication::processEvents();
  };
  QString listing = FilterLine(7);
  listing.replace(',', '\n');
  struct Case {
    const char* what;
    std::function<void()> before;
  };
  const std::vector<Case> cases = {
      {"the caret at the end of the line, part of it selected",
       [&] {
         start(FilterLine(1));
         keys([](TextArea* box) {
           QTest::keyClick(box, Qt::Key_End);
           QTest::keyClick(box, Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
         });
       }},
      {"the listing scrolled to its last line",
       [&] {
         start(FilterLine(2));
         formatted->setPlainText(listing);
         plain->setPlainText(listing);
         keys([](TextArea* box) { QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier); });
       }},
      {"text typed into the line",
       [&] {
         start(FilterLine(3));
         keys([](TextArea* box) {
           QTest::keyClick(box, Qt::Key_End);
           QTest::keyClicks(box, ",volume=2");
         });
       }},
      {"an empty box", [&] { start(QString()); }},
  };
  const auto picture = [](TextArea* box) {
    return box->grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  for (const Case& c : cases) {
    c.before();
    const QString next = FilterLine(4);
    formatted->SetFormattedText(next);
    static_cast<QPlainTextEdit*>(plain)->setPlainText(next);
    QApplication::processEvents();
    const std::string what = c.what;
    EXPECT_EQ(formatted->toPlainText(), next) << what;
    EXPECT_EQ(formatted->textCursor().position(), 0) << what;
    EXPECT_FALSE(formatted->textCursor().hasSelection()) << what;
    EXPECT_FALSE(formatted->document()->isUndoAvailable()) << what;
    EXPECT_FALSE(formatted->document()->isRedoAvailable()) << what;
    EXPECT_FALSE(formatted->document()->isModified()) << what;
    EXPECT_EQ(formatted->document()->blockCount(), 1) << what;
    for (const Qt::Orientation bar : {Qt::Horizontal, Qt::Vertical}) {
      const auto scroll = [bar](TextArea* box) {
        return bar == Qt::Horizontal ? box->horizontalScrollBar() : box->verticalScrollBar();
      };
      EXPECT_EQ(scroll(formatted)->value(), scroll(plain)->value()) << what;
      EXPECT_EQ(scroll(formatted)->maximum(), scroll(plain)->maximum()) << what;
    }
    EXPECT_TRUE(picture(formatted) == picture(plain)) << what;
    // Undo has nothing to take back; the next key goes in at the start.
    keys([](TextArea* box) {
      QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
      QTest::keyClicks(box, "x");
    });
    EXPECT_EQ(formatted->toPlainText(), "x" + next) << what;
    EXPECT_EQ(plain->toPlainText(), "x" + next) << what;
  }
}

}  // namespace
}  // namespace veq
