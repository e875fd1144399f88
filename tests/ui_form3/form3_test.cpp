#include "ui/form3.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/equalizer_model.h"
#include "jobs/program_folder.h"
#include "platform/clipboard.h"
#include "platform/file_dialog.h"
#include "platform/text_box.h"
#include "platform/twips.h"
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

QString Text(Form3& form) {
  return form.Text1->toPlainText();
}

// Replaces the box's text as a user does: everything selected and deleted, then typed.
void TypeText(Form3& form, const QString& text) {
  form.Text1->setFocus();
  QTest::keyClick(form.Text1, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(form.Text1, Qt::Key_Delete);
  if (!text.isEmpty()) QTest::keyClicks(form.Text1, text);
}

// The window over a real equalizer model, told of every intent as the main window tells it.
class Form3Test : public ::testing::Test {
 protected:
  void SetUp() override {
    model_.SetObserver(
        [this](const EqualizerChanges& changes) { ShowEqWindowChanges(model_, changes); });
  }
  void TearDown() override {
    SetFileDialogScript({});
    unsetenv(kProgramFolderVariable);
    UnloadForm3();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A rebuild of the whole chain, low cut off (32 filters) or on (30).
  void Rebuild(int lowCutMode) {
    model_.ChooseLowCut(lowCutMode);
    model_.SetBandWidth(model_.BandWidth() + 1);
  }

  EqualizerModel model_;
};

TEST_F(Form3Test, LoadsHiddenWithItsDesignAndIsReusedUntilUnloaded) {
  Form3* form = LoadForm3(model_);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(LoadForm3(model_), form);
  EXPECT_EQ(App().form3.data(), form);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), kCaption);
  EXPECT_TRUE(Text(*form).isEmpty());
  EXPECT_FALSE(form->Timer1->isActive());
  EXPECT_EQ(form->Timer1->interval(), 1500);
  EXPECT_EQ(form->Text1->geometry(), QRect(8, 8, 553, 193));
  EXPECT_EQ(form->Text1->objectName(), "Text1");
  const char* captions[] = {"Save As...", "Close", "List The Strings", "Copy to Clipboard"};
  const int lefts[] = {16, 440, 136, 256};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(form->Command1(i).text(), captions[i]);
    EXPECT_EQ(form->Command1(i).geometry(), QRect(lefts[i], 216, 113, 33)) << i;
    EXPECT_EQ(form->Command1(i).objectName(), QString("Command1(%1)").arg(i));
    EXPECT_EQ(form->findChild<QPushButton*>(QString("Command1(%1)").arg(i)), &form->Command1(i));
  }
  UnloadForm3();
  EXPECT_TRUE(form->IsUnloaded());
  EXPECT_NE(LoadForm3(model_), form) << "touching an unloaded window loads a new one";
}

TEST_F(Form3Test, TheFirstRebuildLoadsItHiddenWithTheEqStringAndLaterOnesReplaceIt) {
  model_.SetGain(2);
  EXPECT_TRUE(App().form3.isNull()) << "no text for it yet";
  model_.MoveBand(4, 3);
  ASSERT_TRUE(App().form3);
  Form3* form = App().form3;
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(Text(*form).toStdString(), model_.EqString());

  // The user's edit stands until the next rebuild; what is no rebuild leaves it.
  form->Text1->moveCursor(QTextCursor::End);
  QTest::keyClicks(form->Text1, ",mine");
  EXPECT_EQ(Text(*form).toStdString(), model_.EqString() + ",mine") << "typed where the caret is";
  EXPECT_EQ(model_.EqWindowText(), model_.EqString() + ",mine");
  model_.SetGain(4);
  model_.ChooseLowCut(0);
  EXPECT_EQ(Text(*form).toStdString(), model_.EqString() + ",mine");
  model_.MoveBand(4, 2);
  EXPECT_EQ(Text(*form).toStdString(), model_.EqString());
  EXPECT_EQ(model_.EqString().rfind("equalizer=f=1:", 0), 0u) << "the low cut in the rebuild";
}

TEST_F(Form3Test, ListingPutsEachFilterOnALineOfItsOwn) {
  struct Case {
    const char* name;
    std::function<void()> fill;
    int lines;
  };
  const Case cases[] = {
      {"one filter", [&] { TypeText(*App().form3, "equalizer=f=19:width_type=o:width=1:g=0"); }, 1},
      {"three pieces", [&] { TypeText(*App().form3, "a:b,c,d:e"); }, 3},
      {"full chain", [&] { Rebuild(1); }, 32},
      {"low-cut chain", [&] { Rebuild(0); }, 30},
  };
  for (const auto& c : cases) {
    Form3* form = LoadForm3(model_);
    c.fill();
    const QString before = Text(*form);
    ASSERT_EQ(before.toStdString(), model_.EqWindowText()) << c.name;
    std::vector<QString> titles;
    QObject::connect(form, &QWidget::windowTitleChanged,
                     [&titles](const QString& title) { titles.push_back(title); });
    // Runs before the listing's own turn of the event loop: the caption is up and the box is
    // locked.
    bool checkedWhileWorking = false;
    QTimer::singleShot(0, form, [&] {
      EXPECT_EQ(form->windowTitle(), "Working...") << c.name;
      EXPECT_FALSE(form->Command1(0).isEnabled()) << c.name;
      EXPECT_FALSE(form->Text1->isEnabled()) << c.name;
      EXPECT_TRUE(form->Command1(3).isEnabled()) << c.name << ": other buttons stay usable";
      checkedWhileWorking = true;
    });
    form->Command1(2).click();
    ASSERT_TRUE(WaitFor([&] { return form->windowTitle() == "Done."; })) << c.name;
    EXPECT_TRUE(checkedWhileWorking) << c.name;

    const QStringList lines = Text(*form).split('\n');
    EXPECT_EQ(lines.size(), c.lines) << c.name;
    EXPECT_FALSE(Text(*form).contains(',')) << c.name;
    EXPECT_EQ(lines.join(','), before) << c.name;
    EXPECT_EQ(model_.EqWindowText(), Text(*form).toStdString()) << c.name << ": the model holds it";
    EXPECT_EQ(titles, (std::vector<QString>{"Working...", "Done."})) << c.name;
    EXPECT_TRUE(form->Command1(0).isEnabled()) << c.name;
    EXPECT_TRUE(form->Text1->isEnabled()) << c.name;
    EXPECT_TRUE(form->Timer1->isActive()) << c.name;
    UnloadForm3();
  }
}

TEST_F(Form3Test, AnEqStringRebuiltWhileTheCaptionPaintsIsTheOneListed) {
  Rebuild(1);
  Form3* form = App().form3;
  ASSERT_TRUE(form);
  form->ShowModeless();
  // A band moved while the caption was painting, with the low cut chosen.
  QTimer::singleShot(0, form, [&] {
    model_.ChooseLowCut(0);
    model_.MoveBand(7, -2);
  });
  const std::string before = model_.EqString();
  QTest::mouseClick(&form->Command1(2), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return form->windowTitle() == "Done."; }));
  EXPECT_NE(model_.EqString(), before);
  EXPECT_EQ(Text(*form).split('\n').join(',').toStdString(), model_.EqString());
  EXPECT_EQ(Text(*form).split('\n').size(), 30);
}

TEST_F(Form3Test, DoneShowsForAMomentThenTheCaptionReturns) {
  Rebuild(1);
  Form3* form = App().form3;
  ASSERT_TRUE(form);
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
  EXPECT_FALSE(form->Timer1->isActive());
}

TEST_F(Form3Test, EmptyTextIsNotListed) {
  Form3* form = LoadForm3(model_);
  bool titleChanged = false;
  QObject::connect(form, &QWidget::windowTitleChanged, [&] { titleChanged = true; });
  form->Command1(2).click();
  EXPECT_FALSE(titleChanged);
  EXPECT_FALSE(form->Timer1->isActive());
  EXPECT_TRUE(Text(*form).isEmpty());
}

TEST_F(Form3Test, CopyPutsTheBoxTextOnTheClipboardUntilTheTextChanges) {
  Form3* form = LoadForm3(model_);
  QPushButton& copy = form->Command1(3);
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"a band moves", [&] { model_.MoveBand(9, model_.Band(9).position + 1); }},
      {"the user types", [&] { QTest::keyClicks(form->Text1, "x"); }},
  };
  for (const auto& c : cases) {
    Rebuild(1);
    form->Text1->appendPlainText("hand-edited");
    QTest::mouseClick(&copy, Qt::LeftButton);
    EXPECT_EQ(ClipboardText(), Text(*form)) << c.name;
    EXPECT_TRUE(ClipboardText().endsWith("hand-edited")) << c.name;
    EXPECT_NE(ClipboardText().toStdString(), model_.EqString()) << c.name;
    EXPECT_EQ(copy.text(), "Data On Clipboard") << c.name;
    c.change();
    EXPECT_EQ(copy.text(), "Copy to Clipboard") << c.name;
  }
  // A change that is no rebuild leaves the caption.
  QTest::mouseClick(&copy, Qt::LeftButton);
  model_.SetGain(1);
  EXPECT_EQ(copy.text(), "Data On Clipboard");
  // With an empty box the caption still says the data is there.
  TypeText(*form, "");
  ASSERT_TRUE(Text(*form).isEmpty());
  QTest::mouseClick(&copy, Qt::LeftButton);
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
  Form3* form = LoadForm3(model_);
  TypeText(*form, "a:1,b:2,c:3");

  // Cancelled: nothing is written.
  form->Command1(0).click();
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
      {"as typed", [] {}, "a:1,b:2,c:3\r\n"},
      {"after a listing",
       [&] {
         form->ListIndividualStrings();
         ASSERT_TRUE(WaitFor([&] { return form->windowTitle() == "Done."; }));
       },
       "a:1\r\nb:2\r\nc:3\r\n"},
      {"empty box", [&] { TypeText(*form, ""); }, "\r\n"},
  };
  answer = file;
  test::WriteFileBytes(file, std::string(100, 'o'));  // an existing file is emptied first
  for (const auto& c : cases) {
    c.prepare();
    form->Command1(0).click();
    EXPECT_EQ(test::ReadFileBytes(file), c.expected) << c.name;
  }

  // A place that cannot be written is skipped silently.
  answer = (dir / "missing" / "chain.txt").string();
  TypeText(*form, "abc");
  form->Command1(0).click();
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  EXPECT_EQ(Text(*form), "abc");
}

TEST_F(Form3Test, ClosingDiscardsTheTextAndReopeningShowsAnEmptyBox) {
  Window owner;
  owner.ShowModeless();
  Rebuild(1);
  ShowForm3(&owner, model_);
  Form3* first = App().form3;
  ASSERT_TRUE(WaitFor([&] { return first->isVisible(); }));
  EXPECT_EQ(first->parentWidget(), &owner);
  EXPECT_FALSE(Text(*first).isEmpty());
  QTest::mouseClick(&first->Command1(3), Qt::LeftButton);
  QTest::mouseClick(&first->Command1(1), Qt::LeftButton);
  EXPECT_TRUE(first->IsUnloaded());
  EXPECT_FALSE(first->isVisible());
  EXPECT_EQ(model_.EqWindowText(), "");
  model_.SetGain(1);
  EXPECT_TRUE(App().form3.isNull() || App().form3->IsUnloaded()) << "no rebuild, no window";

  ShowForm3(&owner, model_);
  Form3* second = App().form3;
  EXPECT_NE(second, first);
  ASSERT_TRUE(WaitFor([&] { return second->isVisible(); }));
  EXPECT_TRUE(Text(*second).isEmpty());
  EXPECT_EQ(second->Command1(3).text(), "Copy to Clipboard");
  EXPECT_EQ(second->parentWidget(), &owner);
  model_.MoveBand(0, 1);
  EXPECT_EQ(Text(*second).toStdString(), model_.EqString());
}

TEST_F(Form3Test, ResizingKeepsTheMinimumWidthAndFollowsTheHeight) {
  Window owner;
  ShowForm3(&owner, model_);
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
             form->Command1(1).x() == form->InnerWidth() - 20 - form->Command1(1).width();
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
      EXPECT_EQ(form->Command1(i).pos(), QPoint(lefts[i], textHeight + 20)) << c.name << i;
    }
  }
}

// The EQ string is laid out without the font's shaping step, which must not show: every
// view of the box (its start, middle and end, and the listing) is the same picture as a box
// that shapes the same text, and what the user types is shaped again.
TEST_F(Form3Test, TheEqStringLooksAsItWouldWithShaping) {
  Form3* form = LoadForm3(model_);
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
  EqualizerModel& model = model_;
  for (int step = 0; step < 6; ++step) {
    model.ChooseRange(step % 2);
    model.ChooseLowCut(step / 3);
    model.SetBandWidth(step == 0 ? 1 : step * 50);
    for (int band = 0; band < kBandCount; ++band) model.MoveBand(band, (band + step * 5) % 25 - 12);
    const QString chain = QString::fromStdString(model.EqString());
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
