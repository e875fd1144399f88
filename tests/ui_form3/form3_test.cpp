#include "ui/form3.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/equalizer_model.h"
#include "core/equalizer_state.h"
#include "jobs/program_folder.h"
#include "platform/clipboard.h"
#include "platform/file_dialog.h"
#include "platform/text_box.h"
#include "platform/twips.h"
#include "support/state_eq_string.h"
#include "support/temp_dir.h"
#include "ui/app_state.h"

namespace veq {
namespace {

constexpr const char* kCaption = "FFmpeg Equalizer String";

// Lets events run until `done` holds or the time is up; returns whether it held.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 3000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QTest::qWait(10);
  }
  return true;
}

std::string Chain(int lowCutMode) {
  EqualizerState state;
  state.LowCutMode = static_cast<std::int16_t>(lowCutMode);
  return AssembleEqString(state);
}

QString Text(Form3& form) {
  return form.Text1->toPlainText();
}

class Form3Test : public ::testing::Test {
 protected:
  void TearDown() override {
    SetFileDialogScript({});
    unsetenv(kProgramFolderVariable);
    UnloadForm3();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(Form3Test, LoadsHiddenWithItsDesignAndIsReusedUntilUnloaded) {
  Form3* form = LoadForm3();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(LoadForm3(), form);
  EXPECT_EQ(App().form3.data(), form);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), kCaption);
  EXPECT_TRUE(Text(*form).isEmpty());
  EXPECT_FALSE(form->Timer1->IsEnabled());
  EXPECT_EQ(form->Timer1->Interval(), 1500);
  EXPECT_EQ(form->Text1->geometry(), QRect(8, 8, 553, 193));
  const char* captions[] = {"Save As...", "Close", "List The Strings", "Copy to Clipboard"};
  const int lefts[] = {16, 440, 136, 256};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(form->Command1[i].text(), captions[i]);
    EXPECT_EQ(form->Command1[i].geometry(), QRect(lefts[i], 216, 113, 33)) << i;
  }
  UnloadForm3();
  EXPECT_TRUE(form->IsUnloaded());
  EXPECT_NE(LoadForm3(), form) << "touching an unloaded window loads a new one";
}

TEST_F(Form3Test, ListingPutsEachFilterOnALineOfItsOwn) {
  struct Case {
    const char* name;
    std::string text;
    int lines;
  };
  const Case cases[] = {
      {"one filter", "equalizer=f=19:width_type=o:width=1:g=0", 1},
      {"three pieces", "a:b,c,d:e", 3},
      {"full chain", Chain(1), 32},
      {"low-cut chain", Chain(0), 30},
  };
  for (const auto& c : cases) {
    Form3* form = LoadForm3();
    form->SetEqText(c.text);
    std::vector<QString> titles;
    QObject::connect(form, &QWidget::windowTitleChanged,
                     [&titles](const QString& title) { titles.push_back(title); });
    // Runs before the listing's own turn of the event loop: the caption is up and the box is
    // locked.
    bool checkedWhileWorking = false;
    QTimer::singleShot(0, form, [&] {
      EXPECT_EQ(form->windowTitle(), "Working...") << c.name;
      EXPECT_FALSE(form->Command1[0].isEnabled()) << c.name;
      EXPECT_FALSE(form->Text1->isEnabled()) << c.name;
      EXPECT_TRUE(form->Command1[3].isEnabled()) << c.name << ": other buttons stay usable";
      checkedWhileWorking = true;
    });
    form->Command1[2].click();
    ASSERT_TRUE(WaitFor([&] { return form->windowTitle() == "Done."; })) << c.name;
    EXPECT_TRUE(checkedWhileWorking) << c.name;

    const QStringList lines = Text(*form).split('\n');
    EXPECT_EQ(lines.size(), c.lines) << c.name;
    EXPECT_FALSE(Text(*form).contains(',')) << c.name;
    EXPECT_EQ(lines.join(','), QString::fromStdString(c.text)) << c.name;
    EXPECT_EQ(titles, (std::vector<QString>{"Working...", "Done."})) << c.name;
    EXPECT_TRUE(form->Command1[0].isEnabled()) << c.name;
    EXPECT_TRUE(form->Text1->isEnabled()) << c.name;
    EXPECT_TRUE(form->Timer1->IsEnabled()) << c.name;
    UnloadForm3();
  }
}

TEST_F(Form3Test, AnEqStringWrittenWhileTheCaptionPaintsIsTheOneListed) {
  Form3* form = LoadForm3();
  form->SetEqText(Chain(1));
  form->ShowModeless();
  const std::string rebuilt = Chain(0);  // a band moved while the caption was painting
  QTimer::singleShot(0, form, [&] { form->SetEqText(rebuilt); });
  QTest::mouseClick(&form->Command1[2], Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return form->windowTitle() == "Done."; }));
  EXPECT_EQ(Text(*form).split('\n').join(',').toStdString(), rebuilt);
  EXPECT_EQ(Text(*form).split('\n').size(), 30);
}

TEST_F(Form3Test, DoneShowsForAMomentThenTheCaptionReturns) {
  Form3* form = LoadForm3();
  form->SetEqText(Chain(1));
  form->ListIndividualStrings();
  ASSERT_TRUE(WaitFor([&] { return form->windowTitle() == "Done."; }));
  const QString listed = Text(*form);
  std::vector<QString> titles;
  QObject::connect(form, &QWidget::windowTitleChanged,
                   [&titles](const QString& title) { titles.push_back(title); });
  form->ListIndividualStrings();  // listing again changes no text but runs the captions
  ASSERT_TRUE(WaitFor([&] { return titles.size() == 2; }));
  EXPECT_EQ(Text(*form), listed);
  EXPECT_EQ(titles, (std::vector<QString>{"Working...", "Done."}));

  QElapsedTimer clock;
  clock.start();
  QTest::qWait(1000);
  EXPECT_EQ(form->windowTitle(), "Done.");
  ASSERT_TRUE(WaitFor([&] { return form->windowTitle() == kCaption; }));
  EXPECT_GE(clock.elapsed(), 1400);
  EXPECT_FALSE(form->Timer1->IsEnabled());
}

TEST_F(Form3Test, EmptyTextIsNotListed) {
  Form3* form = LoadForm3();
  bool titleChanged = false;
  QObject::connect(form, &QWidget::windowTitleChanged, [&] { titleChanged = true; });
  form->Command1[2].click();
  EXPECT_FALSE(titleChanged);
  EXPECT_FALSE(form->Timer1->IsEnabled());
  EXPECT_TRUE(Text(*form).isEmpty());
}

TEST_F(Form3Test, CopyPutsTheBoxTextOnTheClipboardUntilTheTextChanges) {
  Form3* form = LoadForm3();
  Button& copy = form->Command1[3];
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"the builder writes a new string", [&] { form->SetEqText(Chain(0)); }},
      {"the user types", [&] { QTest::keyClicks(form->Text1, "x"); }},
  };
  for (const auto& c : cases) {
    form->SetEqText(Chain(1));
    form->Text1->appendPlainText("hand-edited");
    copy.click();
    EXPECT_EQ(ClipboardText(), Text(*form)) << c.name;
    EXPECT_TRUE(ClipboardText().endsWith("hand-edited")) << c.name;
    EXPECT_EQ(copy.text(), "Data On Clipboard") << c.name;
    c.change();
    EXPECT_EQ(copy.text(), "Copy to Clipboard") << c.name;
  }
  // With an empty box the caption still says the data is there.
  form->SetEqText("");
  copy.click();
  EXPECT_EQ(ClipboardText(), "");
  EXPECT_EQ(copy.text(), "Data On Clipboard");
}

TEST_F(Form3Test, SaveAsWritesTheBoxTextAndOneCrLf) {
  test::TempDir dir;
  setenv(kProgramFolderVariable, dir.path().c_str(), 1);
  const std::string file = (dir / "chain.txt").string();
  std::vector<FileDialogRequest> requests;
  std::optional<std::string> answer;
  SetFileDialogScript([&](DialogKind kind, const FileDialogRequest& request) {
    EXPECT_EQ(kind, DialogKind::kSave);
    requests.push_back(request);
    return answer;
  });
  Form3* form = LoadForm3();
  form->SetEqText("a:1,b:2,c:3");

  // Cancelled: nothing is written.
  form->Command1[0].click();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, "Save As");
  EXPECT_EQ(requests[0].filter, "Text Files (*.txt)|*.txt|All File Types (*.*)|*.*");
  EXPECT_EQ(requests[0].filterIndex, 1);
  EXPECT_EQ(requests[0].initialFolder, dir.path().string() + "/");
  EXPECT_EQ(requests[0].fileName, "");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string expected;
  };
  const Case cases[] = {
      {"as the builder wrote it", [] {}, "a:1,b:2,c:3\r\n"},
      {"after a listing",
       [&] {
         form->ListIndividualStrings();
         ASSERT_TRUE(WaitFor([&] { return form->windowTitle() == "Done."; }));
       },
       "a:1\r\nb:2\r\nc:3\r\n"},
      {"empty box", [&] { form->SetEqText(""); }, "\r\n"},
  };
  answer = file;
  test::WriteFileBytes(file, std::string(100, 'o'));  // an existing file is emptied first
  for (const auto& c : cases) {
    c.prepare();
    form->Command1[0].click();
    EXPECT_EQ(test::ReadFileBytes(file), c.expected) << c.name;
  }

  // A place that cannot be written is skipped silently.
  answer = (dir / "missing" / "chain.txt").string();
  form->SetEqText("abc");
  form->Command1[0].click();
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  EXPECT_EQ(Text(*form), "abc");
}

TEST_F(Form3Test, ClosingDiscardsTheTextAndReopeningShowsAnEmptyBox) {
  Window owner;
  owner.ShowModeless();
  LoadForm3()->SetEqText(Chain(1));
  ShowForm3(&owner);
  Form3* first = App().form3;
  ASSERT_TRUE(WaitFor([&] { return first->isVisible(); }));
  EXPECT_EQ(first->parentWidget(), &owner);
  first->Command1[1].click();
  EXPECT_TRUE(first->IsUnloaded());
  EXPECT_FALSE(first->isVisible());

  ShowForm3(&owner);
  Form3* second = App().form3;
  EXPECT_NE(second, first);
  ASSERT_TRUE(WaitFor([&] { return second->isVisible(); }));
  EXPECT_TRUE(Text(*second).isEmpty());
  EXPECT_EQ(second->parentWidget(), &owner);
}

TEST_F(Form3Test, ResizingKeepsTheMinimumWidthAndFollowsTheHeight) {
  Window owner;
  ShowForm3(&owner);
  Form3* form = App().form3;
  ASSERT_TRUE(WaitFor([&] { return form->isVisible(); }));
  ASSERT_TRUE(WaitFor([&] { return form->OuterWidthTwips() == 8820; }))
      << "the design width is below the minimum";

  // Outer sizes count the frame; on this platform it is a few pixels wide.
  const int frame = form->frameGeometry().width() - form->width();
  struct Case {
    const char* name;
    int width, height;
    int expectedWidth;
  };
  const Case cases[] = {
      {"narrow", 300, 400, TwipsToPixels(8820) - frame},
      {"wide and short", 800, 150, 800},
      {"very low", 700, 60, 700},
  };
  int textHeight = form->Text1->height();
  for (const auto& c : cases) {
    form->resize(c.width, c.height);
    ASSERT_TRUE(WaitFor([&] {
      return form->width() == c.expectedWidth && form->height() == c.height &&
             form->Command1[1].x() == form->InnerWidth() - 20 - form->Command1[1].width();
    })) << c.name
        << ": " << form->width() << "x" << form->height();
    if (c.expectedWidth != c.width) {
      EXPECT_EQ(form->OuterWidthTwips(), 8820) << c.name << ": snapped back to the minimum";
    }
    const int height = c.height - 70;
    if (height >= 0) textHeight = height;
    EXPECT_EQ(form->Text1->geometry(), QRect(8, 8, c.expectedWidth - 20, textHeight)) << c.name;
    const int lefts[] = {16, c.expectedWidth - 20 - 113, 136, 256};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(form->Command1[i].pos(), QPoint(lefts[i], textHeight + 20)) << c.name << i;
    }
  }
}

// The EQ string is laid out without the font's shaping step, which must not show: every
// view of the box (its start, middle and end, and the listing) is the same picture as a box
// that shapes the same text, and what the user types is shaped again.
TEST_F(Form3Test, TheEqStringLooksAsItWouldWithShaping) {
  Form3* form = LoadForm3();
  form->show();
  TextArea shaped(form);
  shaped.setGeometry(form->Text1->geometry());
  shaped.show();
  const auto picture = [](TextArea& box) {
    QApplication::processEvents();
    return box.grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  // A caret would be in one of them only.
  form->Text1->setCursorWidth(0);
  shaped.setCursorWidth(0);
  const auto compare = [&](const std::string& what, bool longLines) {
    QScrollBar& mine = *form->Text1->horizontalScrollBar();
    QScrollBar& theirs = *shaped.horizontalScrollBar();
    QApplication::processEvents();
    ASSERT_EQ(mine.maximum(), theirs.maximum()) << what;
    if (longLines) {
      ASSERT_GT(mine.maximum(), 0) << what;
    }
    for (const int value : {0, mine.maximum() / 2, mine.maximum()}) {
      mine.setValue(value);
      theirs.setValue(value);
      EXPECT_TRUE(picture(*form->Text1) == picture(shaped)) << what << " scrolled to " << value;
    }
  };

  // Chains of every kind the equalizer writes: both ranges, both low cuts, narrow and wide
  // bandwidths, every band at each of its positions somewhere, "0" and "-0" gains.
  EqualizerModel model;
  for (int step = 0; step < 6; ++step) {
    model.ChooseRange(step % 2);
    model.ChooseLowCut(step / 3);
    model.SetBandWidth(step == 0 ? 1 : step * 50);
    for (int band = 0; band < kBandCount; ++band) model.MoveBand(band, (band + step * 5) % 25 - 12);
    const QString chain = QString::fromStdString(model.EqString());
    form->SetEqText(model.EqString());
    shaped.setPlainText(chain);
    compare("chain " + std::to_string(step), true);
  }
  form->ListIndividualStrings();
  ASSERT_TRUE(WaitFor([&] { return Text(*form).contains('\n'); }));
  QString listing = Text(*form);
  ASSERT_TRUE(listing.contains('\n'));
  shaped.setPlainText(listing);
  compare("the listing", false);

  // Typed text with a ligature and kerning pairs, after the chain.
  form->Text1->moveCursor(QTextCursor::End);
  shaped.moveCursor(QTextCursor::End);
  for (TextArea* box : {form->Text1, &shaped}) QTest::keyClicks(box, " ffplay AV Wa y.");
  ASSERT_TRUE(Text(*form).endsWith(" ffplay AV Wa y."));
  compare("typed text", false);
}

}  // namespace
}  // namespace veq
