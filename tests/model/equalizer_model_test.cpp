/*
 * Drives an EqualizerModel through its intents and checks what it then holds: band positions, the
 * EQ string, the chain and tool item, the window's texts. A band move, a bandwidth step or a
 * preview rebuilds the chain, and with it the EQ string and the EQ window's text, while a gain
 * step or a low cut choice waits for a later rebuild to show there. ModelRig gathers the change
 * sets the model tells, and Told() hands them over and starts anew. So tests call it once with the
 * result dropped, just before the step they check.
 */
#include "core/equalizer_model.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/status_texts.h"
#include "model_rig.h"

namespace veq {
namespace {

using test::AllGains;
using test::BandGainText;
using test::DocumentedEqString;
using test::ModelRig;

// Returns a string of its own, so a text held by a test does not follow the model's next intent.
std::string TextOf(const EqualizerModel& model, ViewText which) {
  return model.Text(which);
}

TEST(EqualizerModelTest, StartsAsTheWindowAfterStartUp) {
  const EqualizerModel model;
  for (int i = 0; i < kBandCount; ++i) {
    // The false means not updated yet, which is why the gain text is "0" here and not the "-0" of
    // a band that was moved back to the middle.
    EXPECT_EQ(model.Band(i), (BandSetting{0, false})) << i;
    EXPECT_EQ(BandGainText(model, i), "0");
  }
  EXPECT_EQ(model.BandMinimum(), -12);
  EXPECT_EQ(model.BandMaximum(), 12);
  EXPECT_EQ(model.BandTickSpacing(), 2);
  EXPECT_EQ(model.BandWidth(), 1);
  EXPECT_EQ(model.GainPosition(), 5);
  EXPECT_EQ(model.MasterGain(), 1.0);
  EXPECT_EQ(model.RangeMode(), 0);
  EXPECT_EQ(model.LowCutMode(), 1);
  EXPECT_EQ(model.CurrentPreset(), 0);
  EXPECT_FALSE(model.GlideRunning());
  EXPECT_TRUE(model.IndicatorBarsShown());
  EXPECT_EQ(model.SampleRate(), 44100) << "the assumed rate until the probe reads one";
  EXPECT_EQ(model.EqString(), "");
  EXPECT_EQ(model.EqWindowText(), "");
  // Without a rebuild there is no chain to hold, not even a flat one, so the tool item below has a
  // volume and no filters: position 5 / 5 = 1, "volume=1".
  EXPECT_FALSE(model.BuiltChain());
  EXPECT_EQ(ToolItemText(model.BuiltToolItem()), "volume=1");

  // The two spaces before "0db" and the leading space of the clipboard caption are right for a new
  // model. The texts written later differ: "Selected Frequency Value: 4db" and "EQ String >
  // Clipboard".
  const std::pair<ViewText, const char*> texts[] = {
      {ViewText::kPresetStatus, "Preset Settings: 0"},
      {ViewText::kRangeStatus, "EQ Range: +/- 12 db"},
      {ViewText::kLowCutStatus, "Low Cut Filter: Off"},
      {ViewText::kIndicatorStatus, "Indicators: On"},
      {ViewText::kFrequencyStatus, "Selected Frequency: 0hz"},
      {ViewText::kGainStatus, "Gain Settings 100% Of Source"},
      {ViewText::kBandWidthStatus, "Current Bandwidth: 001 Hz"},
      {ViewText::kValueStatus, "Selected Frequency Value:  0db"},
      {ViewText::kScaleTop, "+12db"},
      {ViewText::kScaleBottom, "-12db"},
      {ViewText::kBandWidthReadout, "Current Bandwidth Settings: 001 Hz"},
      {ViewText::kGainReadout, "Gain:100%"},
      {ViewText::kClipboardButton, " EQ String > Clipboard"},
      {ViewText::kEqWindowCopyButton, "Copy to Clipboard"},
  };
  // Ties the table to the enum: a ViewText added without a row here stops the test.
  ASSERT_EQ(std::size(texts), kViewTextCount);
  for (const auto& [which, text] : texts) EXPECT_EQ(TextOf(model, which), text);
}

// The worked example, then the bandwidth, then the low cut, each against the documented text.
TEST(EqualizerModelTest, GainTextsReadZeroUntilABandIsUpdatedAndMinusZeroAfter) {
  EqualizerModel model;
  model.MoveBand(5, -3);
  std::array<std::string, kBandCount> gains = AllGains("0");
  // Position -3 raises the band by 3, so the text has no sign.
  gains[5] = "3";
  EXPECT_EQ(model.EqString(), DocumentedEqString(1, false, gains));
  // A length given as a number checks the text apart from DocumentedEqString, which would
  // otherwise be the one measure of it.
  EXPECT_EQ(model.EqString().size(), 1321u);

  // A band moved back to the middle reads "-0"; the others keep "0".
  model.MoveBand(9, 4);
  // The way over 4 is needed: band 9 already stands at 0, and a move to where a band is updates
  // nothing and would leave "0".
  model.MoveBand(9, 0);
  gains[9] = "-0";
  EXPECT_EQ(model.EqString(), DocumentedEqString(1, false, gains));

  // The bandwidth updates every band: the untouched ones now read "-0".
  model.SetBandWidth(2);
  gains = AllGains("-0");
  gains[5] = "3";
  EXPECT_EQ(model.EqString(), DocumentedEqString(2, false, gains));

  // The low cut stands in for bands 0 to 2 from the next rebuild on; their gains are kept.
  model.ChooseLowCut(0);
  EXPECT_EQ(model.EqString(), DocumentedEqString(2, false, gains)) << "no rebuild yet";
  // This move brings the rebuild that takes the low cut in, so the EQ string changes in two places
  // at once: band 10 and the low end.
  model.MoveBand(10, 4);
  gains[10] = "-4";
  EXPECT_EQ(model.EqString(), DocumentedEqString(2, true, gains));
  // Mode 1 is off and mode 0 is on. The move of band 0 then rebuilds with bands 0 to 2 back in
  // place: band 0 at its new "7", bands 1 and 2 at the "-0" they had.
  model.ChooseLowCut(1);
  model.MoveBand(0, -7);
  gains[0] = "7";
  EXPECT_EQ(model.EqString(), DocumentedEqString(2, false, gains));

  // Both ranges: the gain is the position with its sign turned.
  struct Case {
    int range, position;
    const char* gain;
  };
  // The last case goes past the narrow range: position 9 is taken to 6, so the gain is "-6" and
  // not "-9".
  for (const Case& c : {Case{0, -12, "12"}, Case{0, 12, "-12"}, Case{0, 5, "-5"}, Case{1, -6, "6"},
                        Case{1, 6, "-6"}, Case{1, 9, "-6"}}) {
    EqualizerModel fresh;
    // The range comes before the move, since switching it puts the bands back to 0. Range 0 is the
    // one a new model has, so for those cases this changes nothing.
    fresh.ChooseRange(c.range);
    fresh.MoveBand(9, c.position);
    EXPECT_EQ(BandGainText(fresh, 9), c.gain) << c.range << " " << c.position;
    // Band 9 is the 80 Hz filter. The comma closes the number, so that a longer one with the same
    // first digits does not match.
    EXPECT_NE(fresh.EqString().find(std::string("f=80:width_type=o:width=1:g=") + c.gain + ","),
              std::string::npos);
  }
}

TEST(EqualizerModelTest, OnlyBandsWhosePositionChangesAreUpdatedOnARangeResetToo) {
  ModelRig rig;
  EqualizerModel& model = rig.model;
  model.MoveBand(2, -11);
  model.MoveBand(20, 7);
  rig.Told();

  model.ChooseRange(1);
  std::vector<EqualizerChanges> told = rig.Told();
  ASSERT_EQ(told.size(), 1u);
  std::bitset<kBandCount> moved;
  moved.set(2).set(20);
  // Two bands go back to 0, from -11 and from 7, and both stand in the one change set. The other
  // thirty were at 0 already and are not named.
  EXPECT_EQ(told[0].bands, moved);
  EXPECT_TRUE(told[0].bandLimits);
  EXPECT_TRUE(told[0].range);
  EXPECT_TRUE(told[0].chain);
  std::array<std::string, kBandCount> gains = AllGains("0");
  // Being reset to 0 counts as an update for these two, hence "-0", while the bands that did not
  // move keep "0".
  gains[2] = gains[20] = "-0";
  EXPECT_EQ(model.EqString(), DocumentedEqString(1, false, gains));
  EXPECT_EQ(model.BandMinimum(), -6);
  EXPECT_EQ(model.BandMaximum(), 6);
  EXPECT_EQ(model.BandTickSpacing(), 1);
  EXPECT_EQ(TextOf(model, ViewText::kScaleTop), "+6db");
  EXPECT_EQ(TextOf(model, ViewText::kScaleBottom), "-6db");
  EXPECT_EQ(TextOf(model, ViewText::kRangeStatus), "EQ Range: +/- 6 db");
  // Band 20 is 1.6K; band 2 moved as well, but the later one has the read-out.
  EXPECT_EQ(TextOf(model, ViewText::kFrequencyStatus), "Selected Frequency: 1.6K")
      << "the read-out tells of the last band that moved";

  // A range reset that moves no band rebuilds nothing, and its own option clicked again
  // changes nothing.
  const int rebuilds = model.ChainRebuilds();
  model.ChooseRange(0);
  // All bands stand at 0 by now, so going back to the wide range changes the limits and the scale
  // texts but gives the chain no reason to be rebuilt.
  EXPECT_EQ(model.ChainRebuilds(), rebuilds);
  EXPECT_EQ(model.EqString(), DocumentedEqString(1, false, gains));
  // at() throws when nothing was told, so a missing change set fails the test instead of being
  // read past the end.
  told[0] = rig.Told().at(0);
  EXPECT_TRUE(told[0].bands.none());
  EXPECT_FALSE(told[0].chain);
  EXPECT_TRUE(told[0].bandLimits);
  EXPECT_EQ(TextOf(model, ViewText::kScaleTop), "+12db");
  model.ChooseRange(0);
  EXPECT_TRUE(rig.Told().empty());

  EqualizerModel narrow;
  narrow.ChooseRange(1);
  narrow.MoveBand(4, -9);
  EXPECT_EQ(narrow.Band(4).position, -6) << "the narrow range clamps";
}

TEST(EqualizerModelTest, TheLowCutChoiceTakesEffectAtTheNextRebuild) {
  EqualizerModel model;
  // A first rebuild is needed, or there would be no EQ string and no built chain to compare with.
  model.MoveBand(4, 1);
  const std::string before = model.EqString();
  model.ChooseLowCut(0);
  EXPECT_EQ(TextOf(model, ViewText::kLowCutStatus), "Low Cut Filter: On");
  EXPECT_EQ(model.EqString(), before);
  // The model keeps two views apart: BuiltChain is what the EQ string was made from, CurrentChain
  // is what the controls say now. They differ from the low cut's choice until the next rebuild.
  EXPECT_FALSE(model.BuiltChain()->lowCut);
  EXPECT_TRUE(model.CurrentChain().lowCut) << "what a playing preview follows at once";
  EXPECT_EQ(ToolItemText(model.BuiltToolItem()), "volume=1," + before);
  // The low cut filter takes the place of bands 0 to 2, so 32 bands give 1 + 29 = 30 filters.
  EXPECT_EQ(model.CurrentToolItem().filters.size(), 30u);

  // The gain's handling is no rebuild; a bandwidth step is.
  model.SetGain(7);
  EXPECT_EQ(model.EqString(), before);
  model.SetBandWidth(3);
  // The low cut filter keeps its own width of 25 and gain of -5; the new bandwidth of 3 goes to
  // the bands after it.
  EXPECT_TRUE(model.EqString().starts_with("equalizer=f=1:width_type=o:width=25:g=-5,"));
  // The built tool item joins the filters of the last rebuild with the gain as it is now: position
  // 7 / 5 = 1.4, though SetGain rebuilt nothing.
  EXPECT_EQ(ToolItemText(model.BuiltToolItem()), "volume=1.4," + model.EqString());
}

TEST(EqualizerModelTest, EveryIntentIsToldOnceAndOneThatChangesNothingIsNot) {
  // Each intent runs on a model prepared in the loop below. With tells set it must give exactly
  // one change set, however many bands it touches, and otherwise none.
  struct Case {
    const char* name;
    std::function<void(EqualizerModel&)> intent;
    bool tells;
  };
  // The rows count on that preparation: bands at 6, gain at -10, bandwidth 1, low cut on. So a
  // move of band 3 to 6 is silent, a move to 40 is taken to 12 and told, and band 32 is refused
  // because the bands run from 0 to 31. The gain label's step down at -10 is silent as no copy
  // caption is waiting to be turned back.
  const Case cases[] = {
      {"band move", [](EqualizerModel& m) { m.MoveBand(3, 4); }, true},
      {"band to where it is", [](EqualizerModel& m) { m.MoveBand(3, 6); }, false},
      {"band beyond its limit", [](EqualizerModel& m) { m.MoveBand(3, 40); }, true},
      {"no such band", [](EqualizerModel& m) { m.MoveBand(32, 4); }, false},
      {"bandwidth, 32 bands", [](EqualizerModel& m) { m.SetBandWidth(30); }, true},
      {"bandwidth as it is", [](EqualizerModel& m) { m.SetBandWidth(1); }, false},
      {"gain", [](EqualizerModel& m) { m.SetGain(-3); }, true},
      {"gain label at its limit", [](EqualizerModel& m) { m.ClickGainLabel(1); }, false},
      {"gain read-out label", [](EqualizerModel& m) { m.ClickGainLabel(3); }, false},
      {"range, 32 bands", [](EqualizerModel& m) { m.ChooseRange(1); }, true},
      {"low cut", [](EqualizerModel& m) { m.ChooseLowCut(1); }, true},
      {"low cut as it is", [](EqualizerModel& m) { m.ChooseLowCut(0); }, false},
      {"preset option", [](EqualizerModel& m) { m.ChoosePreset(4); }, true},
      {"preview, 64 updates", [](EqualizerModel& m) { m.RebuildForPreview(); }, true},
      {"glide tick of 32 bands", [](EqualizerModel& m) { m.GlideTick(); }, true},
      {"indicator bars", [](EqualizerModel& m) { m.ShowIndicatorBars(false); }, true},
      {"EQ window edit", [](EqualizerModel& m) { m.EditEqWindowText("x"); }, true},
      {"clipboard copy", [](EqualizerModel& m) { m.CopyEqString(); }, true},
      {"sample rate", [](EqualizerModel& m) { m.SetSourceSampleRate(48000); }, true},
      {"note",
       [](EqualizerModel& m) {
         m.ShowNote({"Preset 1 saved", "", false});
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelRig rig;
    // Every band off 0 and the glide running, so the range and the glide move 32 bands, the
    // gain at its lowest, and the low cut chosen since the last rebuild, which the preview's
    // rebuild brings in.
    for (int i = 0; i < kBandCount; ++i) rig.model.MoveBand(i, 6);
    rig.model.SetGain(-10);
    // Choosing preset 0 starts the glide, which the glide tick's row needs: without it a tick
    // moves nothing.
    rig.model.ChoosePreset(0);
    rig.model.ChooseLowCut(0);
    rig.Told();
    const int rebuilds = rig.model.ChainRebuilds();
    c.intent(rig.model);
    const std::vector<EqualizerChanges> told = rig.Told();
    ASSERT_EQ(told.size(), c.tells ? 1u : 0u);
    EXPECT_LE(rig.model.ChainRebuilds() - rebuilds, 1) << "one rebuild at most";
    // Holds for the rows that touch all 32 bands too: the updates are gathered and the chain is
    // built after them, not band by band.
    if (c.tells) {
      // A change set that names nothing must not reach the observer.
      EXPECT_TRUE(told[0].Any());
    }
  }
}

TEST(EqualizerModelTest, TheChangeSetNamesWhatChanged) {
  ModelRig rig;
  EqualizerModel& model = rig.model;
  model.MoveBand(7, -4);
  // One move gives one set that covers the slider, the chain, the EQ window and the two read-outs,
  // so an observer can refresh from it alone.
  EqualizerChanges told = rig.Told().at(0);
  EXPECT_EQ(told.bands, std::bitset<kBandCount>().set(7));
  EXPECT_TRUE(told.chain);
  EXPECT_TRUE(told.eqWindowText);
  EXPECT_TRUE(told.Text(ViewText::kFrequencyStatus));
  EXPECT_TRUE(told.Text(ViewText::kValueStatus));
  // As important as what is named: a setting that did not change must stay out of the set.
  EXPECT_FALSE(told.gain || told.bandWidth || told.range || told.lowCut || told.bandLimits);
  EXPECT_FALSE(told.Text(ViewText::kGainStatus));
  EXPECT_EQ(TextOf(model, ViewText::kFrequencyStatus), "Selected Frequency: 63hz");
  EXPECT_EQ(TextOf(model, ViewText::kValueStatus), "Selected Frequency Value: 4db");

  model.SetGain(6);
  told = rig.Told().at(0);
  EXPECT_TRUE(told.gain);
  EXPECT_FALSE(told.chain) << "the master gain is not part of the EQ string";
  EXPECT_TRUE(told.Text(ViewText::kGainStatus));
  EXPECT_TRUE(told.Text(ViewText::kGainReadout));
  EXPECT_TRUE(told.bands.none());

  model.SetBandWidth(12);
  told = rig.Told().at(0);
  EXPECT_TRUE(told.bandWidth && told.chain);
  // The bandwidth does update all bands, and their gain texts go from "0" to "-0", but the bits
  // stand for positions that moved and not for updates.
  EXPECT_TRUE(told.bands.none()) << "no slider moves";
  EXPECT_TRUE(told.Text(ViewText::kBandWidthStatus));
  EXPECT_TRUE(told.Text(ViewText::kBandWidthReadout));
  EXPECT_FALSE(told.Text(ViewText::kValueStatus)) << "no band read-out";
}

// Command1(8) and the EQ string window's Command1(3) after a copy.
TEST(EqualizerModelTest, BothClipboardCaptionsTurnBackOnlyFromDataOnClipboard) {
  EqualizerModel model;
  const ViewText button = ViewText::kClipboardButton;
  model.MoveBand(1, 1);
  EXPECT_EQ(TextOf(model, button), " EQ String > Clipboard") << "the designed caption stays";

  struct Case {
    const char* name;
    std::function<void(EqualizerModel&)> change;
    bool turnsBack;
  };
  // What counts is whether the band, bandwidth or gain handling runs, not whether a value changes:
  // a gain label clicked at its limit still turns the caption back. The low cut and the preset
  // option do not run it, nor does choosing the range that is already set.
  const Case cases[] = {
      {"band", [](EqualizerModel& m) { m.MoveBand(1, m.Band(1).position + 1); }, true},
      {"bandwidth, before any band is updated",
       [](EqualizerModel& m) { m.SetBandWidth(m.BandWidth() + 1); }, true},
      {"gain", [](EqualizerModel& m) { m.SetGain(m.GainPosition() - 1); }, true},
      {"gain label at its limit", [](EqualizerModel& m) { m.ClickGainLabel(2); }, true},
      {"preview", [](EqualizerModel& m) { m.RebuildForPreview(); }, true},
      {"low cut", [](EqualizerModel& m) { m.ChooseLowCut(0); }, false},
      {"range that moves no band", [](EqualizerModel& m) { m.ChooseRange(0); }, false},
      {"preset option alone", [](EqualizerModel& m) { m.ChoosePreset(2); }, false},
      {"EQ window edit", [](EqualizerModel& m) { m.EditEqWindowText("typed"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EqualizerModel fresh;
    // Position 10 is the highest, so the label's step up in the table is really at its limit, and
    // the gain row still has room to go down to 9.
    fresh.SetGain(10);
    fresh.CopyEqString();
    EXPECT_EQ(TextOf(fresh, button), "Data On Clipboard");
    c.change(fresh);
    // The caption turned back has no leading space, unlike the one a new model starts with.
    EXPECT_EQ(TextOf(fresh, button), c.turnsBack ? "EQ String > Clipboard" : "Data On Clipboard");
  }

  // The EQ string window's button: any change of its text, typed or rebuilt, brings the copy
  // caption back; a new window starts with it.
  const ViewText copy = ViewText::kEqWindowCopyButton;
  model.CopyEqWindowText();
  EXPECT_EQ(TextOf(model, copy), "Data On Clipboard");
  // The master gain is not in the EQ string, so nothing is rebuilt, the window's text stays and
  // its copy is still up to date. The other button's caption would turn back here.
  model.SetGain(1);
  EXPECT_EQ(TextOf(model, copy), "Data On Clipboard") << "the window's text stayed";
  model.EditEqWindowText("edited");
  EXPECT_EQ(TextOf(model, copy), "Copy to Clipboard");
  model.CopyEqWindowText();
  model.MoveBand(0, 3);
  EXPECT_EQ(TextOf(model, copy), "Copy to Clipboard");
  model.CopyEqWindowText();
  // Closing counts for the caption even though the user changed no text.
  model.CloseEqWindow();
  EXPECT_EQ(TextOf(model, copy), "Copy to Clipboard");
}

TEST(EqualizerModelTest, TheEqWindowHoldsTheLastRebuildOrTheUsersEdit) {
  ModelRig rig;
  EqualizerModel& model = rig.model;
  model.SetGain(3);
  model.ChooseLowCut(0);
  // Both the gain and the low cut have been handled by now, and neither rebuilds.
  EXPECT_EQ(model.EqWindowText(), "") << "empty before the first rebuild";

  model.MoveBand(12, -2);
  EXPECT_EQ(model.EqWindowText(), model.EqString());
  model.EditEqWindowText("equalizer=f=19:width_type=o:width=1:g=5");
  EXPECT_EQ(model.EqWindowText(), "equalizer=f=19:width_type=o:width=1:g=5");
  EXPECT_NE(model.EqString(), model.EqWindowText()) << "the EQ string is not the edit";
  model.SetGain(4);
  EXPECT_EQ(model.EqWindowText(), "equalizer=f=19:width_type=o:width=1:g=5")
      << "only a rebuild replaces an edit";
  // The position must differ from the -2 above: a move to the same place rebuilds nothing and the
  // edit would stay.
  model.MoveBand(12, -3);
  EXPECT_EQ(model.EqWindowText(), model.EqString());

  // Closed, it is empty until the next rebuild fills it again.
  model.CloseEqWindow();
  EXPECT_EQ(model.EqWindowText(), "");
  // Closing empties the window's text alone; the EQ string and the chain behind it stay.
  EXPECT_FALSE(model.EqString().empty());
  model.SetBandWidth(9);
  EXPECT_EQ(model.EqWindowText(), model.EqString());
}

// Which intents put the EQ string back over the user's edit of the EQ string window: every
// rebuild, also one that builds the same EQ string again, each told in one change set.
TEST(EqualizerModelTest, OnlyARebuildReplacesTheEqWindowEdit) {
  struct Case {
    const char* name;
    std::function<void(EqualizerModel&)> intent;
    bool replaces;
  };
  // Declared before the table because the preview's row holds a reference to it; it is filled in
  // the loop for each case before the intent runs.
  std::string built;  // the EQ string before the edit
  const Case cases[] = {
      {"band", [](EqualizerModel& m) { m.MoveBand(20, 5); }, true},
      {"bandwidth", [](EqualizerModel& m) { m.SetBandWidth(3); }, true},
      {"preview, the same EQ string",
       [&](EqualizerModel& m) {
         m.RebuildForPreview();
         // The check belongs inside the intent: with an equal EQ string it shows that the rebuild
         // itself puts the text back, and not a difference between the old string and the new.
         EXPECT_EQ(m.EqString(), built);
       },
       true},
      {"range that moves a band", [](EqualizerModel& m) { m.ChooseRange(1); }, true},
      {"settings put back",
       [](EqualizerModel& m) {
         ControlPositions controls;
         controls.bands[2] = 4;
         // No chain is handed over, so the model has to rebuild from the positions.
         m.RestoreSettings(controls, std::nullopt);
       },
       true},
      {"gain", [](EqualizerModel& m) { m.SetGain(8); }, false},
      {"low cut", [](EqualizerModel& m) { m.ChooseLowCut(0); }, false},
      {"preset option alone", [](EqualizerModel& m) { m.ChoosePreset(3); }, false},
      {"indicator bars", [](EqualizerModel& m) { m.ShowIndicatorBars(false); }, false},
      {"copy of the EQ string", [](EqualizerModel& m) { m.CopyEqString(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelRig rig;
    EqualizerModel& model = rig.model;
    // Puts band 10 off the middle, so that the range row has a band to reset and thereby a
    // rebuild.
    model.MoveBand(10, -6);
    model.RebuildForPreview();  // every band updated: a second one builds the same string
    built = model.EqString();
    model.EditEqWindowText("typed");
    rig.Told();
    c.intent(model);
    const std::vector<EqualizerChanges> told = rig.Told();
    EXPECT_LE(told.size(), 1u);
    if (c.replaces) {
      EXPECT_EQ(model.EqWindowText(), model.EqString());
      ASSERT_EQ(told.size(), 1u);
      EXPECT_TRUE(told[0].eqWindowText);
    } else {
      EXPECT_EQ(model.EqWindowText(), "typed");
      // These intents may well tell of something else, such as a caption, but not of the window's
      // text; otherwise an observer would write over what the user typed.
      for (const EqualizerChanges& changes : told) EXPECT_FALSE(changes.eqWindowText);
    }
  }
}

TEST(EqualizerModelTest, TheValueStatusShowsANoteOverAWarningOverTheReadout) {
  ModelRig rig;
  EqualizerModel& model = rig.model;
  model.MoveBand(5, -12);
  EXPECT_EQ(model.ValueStatusShown().kind, ValueStatus::Kind::kReadout);
  EXPECT_EQ(TextOf(model, ViewText::kValueStatus), "Selected Frequency Value: 12db");

  model.SetOutputWarning(StatusMessage{"Warning: peak +13.1db > +12db", "the long form", false});
  ValueStatus::Shown shown = model.ValueStatusShown();
  EXPECT_EQ(shown.kind, ValueStatus::Kind::kWarning);
  // The warning went in with its last field false and is shown with true: the model sets that
  // field for warnings. The note below keeps the false it was given.
  EXPECT_EQ(shown.message, (StatusMessage{"Warning: peak +13.1db > +12db", "the long form", true}));
  EXPECT_EQ(TextOf(model, ViewText::kValueStatus), "Warning: peak +13.1db > +12db");

  model.ShowNote({"Preset 2 saved", "Saved in /p/AppPresets.ini", false});
  shown = model.ValueStatusShown();
  EXPECT_EQ(shown.kind, ValueStatus::Kind::kNote);
  EXPECT_EQ(shown.message, (StatusMessage{"Preset 2 saved", "Saved in /p/AppPresets.ini", false}));

  // What is not a change of a setting leaves the note standing.
  model.EditEqWindowText("typed");
  model.CopyEqString();
  model.ShowIndicatorBars(false);
  // A rate of 0 leaves the note standing, while the 16000 in the table below ends it.
  model.SetSourceSampleRate(0);
  // 5 is where the gain already stands, so this is no change.
  model.SetGain(5);
  EXPECT_EQ(model.ValueStatusShown().kind, ValueStatus::Kind::kNote);
  // The selected range option clicked again is a click all the same.
  model.ChooseRange(0);
  // The click tells nothing when no note is up, as the range test shows, yet here it ends the
  // note. The warning was only covered and comes forward again.
  EXPECT_EQ(model.ValueStatusShown().kind, ValueStatus::Kind::kWarning);

  // Every change of a setting ends the note, and the warning comes back until it is lifted.
  struct Case {
    const char* name;
    std::function<void(EqualizerModel&)> change;
  };
  const Case cases[] = {
      {"band", [](EqualizerModel& m) { m.MoveBand(5, -11); }},
      {"bandwidth", [](EqualizerModel& m) { m.SetBandWidth(2); }},
      {"gain", [](EqualizerModel& m) { m.SetGain(4); }},
      {"gain label", [](EqualizerModel& m) { m.ClickGainLabel(0); }},
      {"range", [](EqualizerModel& m) { m.ChooseRange(1); }},
      {"low cut", [](EqualizerModel& m) { m.ChooseLowCut(0); }},
      {"preview", [](EqualizerModel& m) { m.RebuildForPreview(); }},
      {"sample rate", [](EqualizerModel& m) { m.SetSourceSampleRate(16000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EqualizerModel fresh;
    // The warning is put in first and lies under the note, so there is something to come back when
    // the change ends the note.
    fresh.SetOutputWarning(StatusMessage{"warning", "", true});
    fresh.ShowNote({"note", "", true});
    ASSERT_EQ(fresh.ValueStatusShown().kind, ValueStatus::Kind::kNote);
    c.change(fresh);
    EXPECT_EQ(fresh.ValueStatusShown().kind, ValueStatus::Kind::kWarning);
    fresh.SetOutputWarning(std::nullopt);
    EXPECT_EQ(fresh.ValueStatusShown().kind, ValueStatus::Kind::kReadout);
  }

  // The read-out under the warning follows the bands meanwhile.
  model.MoveBand(5, 3);
  model.SetOutputWarning(std::nullopt);
  // The move to 3 was read out while the warning covered it, so lifting the warning shows -3db and
  // not the 12db from before.
  EXPECT_EQ(TextOf(model, ViewText::kValueStatus), "Selected Frequency Value: -3db");
}

TEST(EqualizerModelTest, GainAndBandwidthTextsFollowTheirSliders) {
  struct GainCase {
    int position;
    double masterGain;
    const char* status;
    const char* readout;
  };
  // A step is a fifth of the source, or 20%: position -3 gives -3 / 5 = -0.6 and "-60%", 7 gives
  // 1.4 and "140%". 15 is taken to the highest position, 10.
  const GainCase gains[] = {
      {-10, -2.0, "Gain Settings -200% Of Source", "Gain:-200%"},
      {-3, -0.6, "Gain Settings -60% Of Source", "Gain:-60%"},
      {0, 0.0, "Gain Settings 0% Of Source", "Gain:0%"},
      {1, 0.2, "Gain Settings 20% Of Source", "Gain:20%"},
      {7, 1.4, "Gain Settings 140% Of Source", "Gain:140%"},
      {10, 2.0, "Gain Settings 200% Of Source", "Gain:200%"},
      {15, 2.0, "Gain Settings 200% Of Source", "Gain:200%"},
  };
  for (const GainCase& c : gains) {
    EqualizerModel model;
    model.SetGain(c.position);
    EXPECT_DOUBLE_EQ(model.MasterGain(), c.masterGain) << c.position;
    EXPECT_EQ(TextOf(model, ViewText::kGainStatus), c.status);
    EXPECT_EQ(TextOf(model, ViewText::kGainReadout), c.readout);
  }
  // The gain labels: "< Gain >" to 0, a step down, a step up, and nothing past the limits.
  struct LabelCase {
    int start, label, expected;
  };
  // The label numbers are 0 for back to 0, 1 for a step down, 2 for a step up and 3 for the
  // read-out. {5, 1, 4} starts at 5 and steps down to 4; {10, 2, 10} has no room left.
  for (const LabelCase& c : {LabelCase{5, 0, 0}, LabelCase{5, 1, 4}, LabelCase{5, 2, 6},
                             LabelCase{10, 2, 10}, LabelCase{-10, 1, -10}, LabelCase{3, 3, 3}}) {
    EqualizerModel model;
    model.SetGain(c.start);
    // The copy's caption serves as a witness: where the position stays the same, it alone tells
    // whether the gain's handling ran.
    model.CopyEqString();
    model.ClickGainLabel(c.label);
    EXPECT_EQ(model.GainPosition(), c.expected) << c.start << " label " << c.label;
    EXPECT_DOUBLE_EQ(model.MasterGain(), c.expected / 5.0);
    // The read-out does nothing; the others run the gain's handling, at a limit too.
    EXPECT_EQ(TextOf(model, ViewText::kClipboardButton),
              c.label == 3 ? "Data On Clipboard" : "EQ String > Clipboard");
  }
  struct WidthCase {
    int value;
    const char* digits;
    int stored;
  };
  // The width is kept within 1 to 254, so 0 becomes 1 and 999 becomes 254. The texts pad it to
  // three digits, "025", but the EQ string has the plain number, ":width=25:".
  for (const WidthCase& c : {WidthCase{0, "001", 1}, WidthCase{25, "025", 25},
                             WidthCase{254, "254", 254}, WidthCase{999, "254", 254}}) {
    EqualizerModel model;
    model.SetBandWidth(c.value == 0 ? 2 : 1);  // so that every case moves the slider
    model.SetBandWidth(c.value);
    EXPECT_EQ(model.BandWidth(), c.stored);
    EXPECT_EQ(TextOf(model, ViewText::kBandWidthReadout),
              std::string("Current Bandwidth Settings: ") + c.digits + " Hz");
    EXPECT_EQ(TextOf(model, ViewText::kBandWidthStatus),
              std::string("Current Bandwidth: ") + c.digits + " Hz");
    // The key before and ":g=" after enclose the whole number, so a width of 1 is not found in one
    // of 12.
    EXPECT_NE(model.EqString().find(":width=" + std::to_string(c.stored) + ":g="),
              std::string::npos);
  }
}

TEST(EqualizerModelTest, TheGlideFlattensOneStepATickAndBandZeroDecidesAnotherRound) {
  ModelRig rig;
  EqualizerModel& model = rig.model;
  // Even bands start at the lowest position and odd ones at the highest, so the glide has to work
  // in both directions.
  for (int i = 0; i < kBandCount; ++i) model.MoveBand(i, i % 2 ? 12 : -12);
  model.GlideTick();
  EXPECT_EQ(model.Band(0).position, -12) << "no glide before No Preset";

  // Preset 0 is already the current one of a new model, yet choosing it is what starts the glide.
  model.ChoosePreset(0);
  EXPECT_TRUE(model.GlideRunning());
  rig.Told();
  for (int tick = 1; tick <= 12; ++tick) {
    model.GlideTick();
    // Each tick takes every band one step nearer to 0, from either side: after tick 5 they stand
    // at -7 and 7.
    for (int i = 0; i < kBandCount; ++i) ASSERT_EQ(std::abs(model.Band(i).position), 12 - tick);
    ASSERT_EQ(rig.Told().size(), 1u) << "one change set per tick";
  }
  // All bands were moved on the way, so none is left with the plain "0".
  EXPECT_EQ(model.EqString(), DocumentedEqString(1, false, AllGains("-0")));
  // The bands are flat after 12 ticks, but the glide goes on counting to the end of its round of
  // 33.
  for (int tick = 13; tick <= 32; ++tick) {
    model.GlideTick();
    ASSERT_TRUE(model.GlideRunning()) << tick;
  }
  EXPECT_TRUE(rig.Told().empty()) << "idle ticks change nothing";
  model.GlideTick();
  EXPECT_FALSE(model.GlideRunning()) << "the 33rd tick stops it";
  EXPECT_EQ(model.GlideTicks(), 0);
  // The stop moves no band and is told by the glide flag alone.
  EXPECT_TRUE(rig.Told().at(0).glide);

  // At the 33rd tick only band 0 keeps the glide going.
  model.ChoosePreset(0);
  for (int tick = 1; tick <= 30; ++tick) model.GlideTick();
  // Set late on purpose: ticks 31 to 33 can take band 9 only from -12 to -9, so it is still off
  // the middle when the round ends.
  model.MoveBand(9, -12);
  for (int tick = 31; tick <= 33; ++tick) model.GlideTick();
  EXPECT_FALSE(model.GlideRunning());
  EXPECT_EQ(model.Band(9).position, -9);
  model.ChoosePreset(0);
  for (int tick = 1; tick <= 25; ++tick) model.GlideTick();
  // The same with band 0: ticks 26 to 33 are eight steps, from -12 to -4. As band 0 is not at 0
  // then, the glide stays on.
  model.MoveBand(0, -12);
  for (int tick = 26; tick <= 33; ++tick) model.GlideTick();
  EXPECT_TRUE(model.GlideRunning());
  // The count is back at 0 with the glide still running, so another full round of 33 begins.
  EXPECT_EQ(model.GlideTicks(), 0);
  EXPECT_EQ(model.Band(0).position, -4);
}

TEST(EqualizerModelTest, APreviewRebuildsEveryBandOnce) {
  ModelRig rig;
  EqualizerModel& model = rig.model;
  model.MoveBand(3, 2);
  // Chosen but not rebuilt, so that the preview is what brings the low cut into the EQ string.
  model.ChooseLowCut(0);
  model.CopyEqString();
  rig.Told();
  const int rebuilds = model.ChainRebuilds();
  model.RebuildForPreview();
  EXPECT_EQ(model.ChainRebuilds(), rebuilds + 1);
  // The preview updates the bands nobody touched, "0" to "-0", and leaves band 3 with its own
  // gain.
  std::array<std::string, kBandCount> gains = AllGains("-0");
  gains[3] = "-2";
  EXPECT_EQ(model.EqString(), DocumentedEqString(1, true, gains));
  EXPECT_EQ(TextOf(model, ViewText::kClipboardButton), "EQ String > Clipboard");
  const EqualizerChanges told = rig.Told().at(0);
  EXPECT_TRUE(told.chain);
  // Updated but not moved: no slider has to be redrawn for a preview.
  EXPECT_TRUE(told.bands.none());
}

TEST(EqualizerModelTest, AnObserverMayStartAnotherIntent) {
  EqualizerModel model;
  std::vector<std::string> seen;
  // The lambda calls back into the model it observes. That ends by itself: the warning changes no
  // chain, so the second call sets no further warning.
  model.SetObserver([&](const EqualizerChanges& changes) {
    // Read before the nested intent starts, so the first entry shows the model with the band move
    // done and the warning not yet set.
    seen.push_back(model.Text(ViewText::kValueStatus));
    // As the window settles the warning once the chain has changed.
    if (changes.chain) model.SetOutputWarning(StatusMessage{"left out", "", true});
  });
  model.MoveBand(2, -5);
  EXPECT_EQ(seen, (std::vector<std::string>{"Selected Frequency Value: 5db", "left out"}));
}

namespace restore {

// The settings as RestoreSettings takes them back: the controls and the chain last built.
struct Moment {
  ControlPositions controls;
  std::optional<EqChain> built;
  // Not handed to RestoreSettings, which takes just the controls and the chain: this and the texts
  // are kept to compare the result with.
  std::string eqString;
  std::array<std::string, kViewTextCount> texts;
};

Moment Take(const EqualizerModel& model) {
  Moment moment;
  moment.controls = model.Controls();
  moment.built = model.BuiltChain();
  moment.eqString = model.EqString();
  // Goes through the enum by number, so its values must run from 0 without gaps. A text is found
  // again at the number of its ViewText.
  for (std::size_t i = 0; i < kViewTextCount; ++i) {
    moment.texts[i] = model.Text(static_cast<ViewText>(i));
  }
  return moment;
}

}  // namespace restore

TEST(EqualizerModelTest, RestoringAMomentGivesItsEqStringByteForByteInOneStep) {
  ModelRig rig;
  EqualizerModel& model = rig.model;
  // Band 3 never moved reads "0", band 4 moved back to 0 reads "-0", and the low cut chosen
  // after the last rebuild is not yet in the EQ string.
  model.MoveBand(4, 5);
  model.MoveBand(4, 0);
  model.MoveBand(9, -7);
  model.SetGain(-2);
  model.ChooseLowCut(0);
  const restore::Moment then = restore::Take(model);
  ASSERT_EQ(BandGainText(model, 3), "0");
  ASSERT_EQ(BandGainText(model, 4), "-0");
  // The controls have the low cut on and the built chain has it off, so neither can be worked out
  // from the other and a moment needs both.
  ASSERT_FALSE(then.built->lowCut);

  // From here each part of the moment is disturbed: range and bands, bandwidth, the updated marks
  // and the low cut through the preview, and the glide on top.
  model.ChooseRange(1);
  model.SetBandWidth(12);
  model.MoveBand(2, 3);
  model.RebuildForPreview();
  model.ChoosePreset(0);  // the glide runs
  ASSERT_TRUE(model.GlideRunning());
  ASSERT_NE(model.EqString(), then.eqString);
  rig.Told();
  const int rebuilds = model.ChainRebuilds();

  model.RestoreSettings(then.controls, then.built);
  EXPECT_EQ(rig.Told().size(), 1u) << "one step, told once";
  EXPECT_EQ(model.ChainRebuilds() - rebuilds, 1);
  EXPECT_FALSE(model.GlideRunning());
  const restore::Moment now = restore::Take(model);
  EXPECT_EQ(now.eqString, then.eqString);
  // The preview had marked band 3 as updated, and no move can take that back. The "0" returns
  // because the built chain is restored with its marks.
  EXPECT_EQ(BandGainText(model, 3), "0");
  EXPECT_EQ(BandGainText(model, 4), "-0");
  EXPECT_EQ(now.built, then.built);
  // The built chain has the low cut off while the controls have it on again, so it will come in at
  // the next rebuild, as it would have then.
  EXPECT_TRUE(model.CurrentChain().lowCut) << "the low cut as chosen then";
  // Compared are the texts of the range, low cut, gain and bandwidth. Those of the preset, the
  // indicators, the selected frequency and the clipboard captions are left out.
  for (ViewText text : {ViewText::kRangeStatus, ViewText::kLowCutStatus, ViewText::kGainStatus,
                        ViewText::kBandWidthStatus, ViewText::kScaleTop, ViewText::kScaleBottom,
                        ViewText::kBandWidthReadout, ViewText::kGainReadout}) {
    EXPECT_EQ(now.texts[static_cast<std::size_t>(text)], then.texts[static_cast<std::size_t>(text)])
        << static_cast<int>(text);
  }
  // Restoring what stands changes nothing.
  model.RestoreSettings(then.controls, then.built);
  // The same call a second time finds the controls and the chain as asked, so no change set is
  // told.
  EXPECT_TRUE(rig.Told().empty());
}

TEST(EqualizerModelTest, RestoringPositionsAloneUpdatesTheBandsAsMovesWould) {
  // Positions worked out elsewhere (a fitted curve) set in one step, against the same
  // positions set control by control.
  ControlPositions fitted;
  fitted.rangeMode = 1;
  fitted.lowCutMode = 0;
  fitted.gainSlider = 3;
  fitted.bands[0] = 4;
  fitted.bands[20] = -6;
  fitted.bands[31] = 9;  // beyond the narrow range: taken to its limit
  // 1 is the bandwidth a new model has, so there the untouched bands stay "0"; 2 is a step that
  // updates them all to "-0". The restore has to get both right.
  for (const int bandWidth : {1, 2}) {
    SCOPED_TRACE(bandWidth);
    fitted.bandWidth = bandWidth;
    EqualizerModel byIntents;
    EqualizerModel restored;
    for (EqualizerModel* model : {&byIntents, &restored}) model->MoveBand(7, 2);
    // The order matters: the range goes first, as switching it resets the bands and sets the limit
    // band 31 is held to, and the low cut comes before the moves that rebuild the chain with it.
    byIntents.SelectRangeOption(fitted.rangeMode);
    byIntents.SelectLowCutOption(fitted.lowCutMode);
    byIntents.SetBandWidth(fitted.bandWidth);
    byIntents.SetGain(fitted.gainSlider);
    for (int band = 0; band < kBandCount; ++band) byIntents.MoveBand(band, fitted.bands[band]);
    // Without a chain to go by, the model must work out for itself which bands count as updated,
    // from the positions and the bandwidth that change.
    restored.RestoreSettings(fitted, std::nullopt);
    EXPECT_EQ(restored.EqString(), byIntents.EqString());
    EXPECT_EQ(restored.Band(31).position, 6);
    // Compares the updated marks as well as the positions, bandwidth and low cut, so it also
    // covers bands 0 to 2, which the low cut keeps out of the EQ string.
    EXPECT_EQ(restored.BuiltChain(), byIntents.BuiltChain());
    EXPECT_EQ(restored.MasterGain(), byIntents.MasterGain());
  }
}

}  // namespace
}  // namespace veq
