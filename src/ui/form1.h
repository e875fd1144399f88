#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/equalizer_model.h"
#include "core/preview_compare.h"
#include "core/response_model.h"
#include "core/settings_history.h"
#include "core/target_curve.h"
#include "jobs/live_preview.h"
#include "jobs/player_output.h"
#include "jobs/probe_reader.h"
#include "jobs/runner_slot.h"
#include "jobs/tool_lines.h"
#include "platform/panel.h"
#include "platform/surface.h"
#include "platform/text_box.h"
#include "platform/window.h"
#include "presets/preset_store.h"
#include "ui/band_column.h"
#include "ui/band_panel.h"
#include "ui/curve_strokes.h"
#include "ui/output_warning.h"
#include "ui/response_curve.h"

namespace veq {

class BandPanelCommands;

// The main equalizer window: 32 band sliders, the bandwidth and gain sliders, the range,
// low-cut and preset options, the command buttons and the status strip. Constructing it
// loads it (designed layout, then its Load handling); AppMain builds the band columns and
// shows it. It is a view of the equalizer model: its controls hand the user's intents to the
// model, and what each intent changed is shown once the intent is done.
class Form1 : public Window {
  Q_OBJECT

 public:
  Form1();

  // The command buttons' indices in Command1.
  enum CommandIndex : int {
    kOpenSource = 0,    // "Open Source"
    kPreviewAudio = 2,  // "Preview Audio"
    kSaveAs = 3,        // "Save As"
    kShowEqString = 6,  // "FFmpeg EQ String"
    kSavePreset = 7,    // "Save Preset"
    kCopyEqString = 8,  // " EQ String > Clipboard"
    kExit = 10,         // "Exit"
  };
  // The status strip's labels' indices in Label7.
  enum StatusIndex : int {
    kPresetStatus = 0,     // "Preset Settings: 0"
    kRangeStatus = 1,      // "EQ Range: +/- 12 db"
    kLowCutStatus = 2,     // "Low Cut Filter: Off"
    kIndicatorStatus = 3,  // "Indicators: On"
    kFrequencyStatus = 4,  // "Selected Frequency: 0hz"
    kGainStatus = 5,       // the gain in percent of the source
    kBandWidthStatus = 6,  // "Current Bandwidth: 001 Hz"
    kValueStatus = 7,      // the band's value, or a warning about the output
  };

  // Band panel. Picture1(0) is the band panel, 1 the commands, 2 the options, 3 the range
  // options.
  QWidget& Picture1(int index) const {
    return index == 0 ? static_cast<QWidget&>(*bandPanel_) : *picture1_.at(index);
  }
  BandPanel& Bands() const { return *bandPanel_; }
  QSlider& Slider1(int index) const { return columns_.at(index)->Slider(); }
  QLabel& Label1(int index) const { return columns_.at(index)->Label(); }  // band frequencies
  QLabel& Label2(int index) const { return *label2_.at(index); }  // 0 top, 1 bottom of the scale
  const PanelLine& Line4(int index) const { return columns_.at(index)->Bar(); }  // band bars
  const PanelLine& Line1() const { return bandPanel_->Line(line1_); }  // centre (0 dB) line

  // Command panel.
  TextBox& Text1() const { return *text1_; }
  QPushButton& Command1(int index) const { return *command1_.at(index); }  // CommandIndex
  bool HasCommand1(int index) const { return command1_.count(index) != 0; }
  QSlider& Slider2() const { return *slider2_; }                  // master gain
  QSlider& Slider3() const { return *slider3_; }                  // bandwidth
  QLabel& Label4(int index) const { return *label4_.at(index); }  // gain scale and read-out
  QLabel& Label8(int index) const { return *label8_.at(index); }  // bandwidth scale, read-out
  Line& Line10() const { return *line10_; }                       // gain bar
  Line& Line9() const { return *line9_; }                         // gain centre tick

  // Options panel.
  QLabel& Label3(int index) const { return *label3_.at(index); }  // headings
  QLabel& Label5() const { return *label5_; }
  QRadioButton& Option1(int index) const { return *option1_.at(index); }  // presets, 0 = none
  QRadioButton& Option2(int index) const { return *option2_.at(index); }  // range
  QRadioButton& Option3(int index) const { return *option3_.at(index); }  // low cut
  Panel& Picture3() const { return *picture3_; }
  QCheckBox& Check1() const { return *check1_; }

  // Status strip and form-level controls.
  Panel& Picture4() const { return *picture4_; }
  QLabel& Label7(int index) const { return *label7_.at(index); }            // StatusIndex
  QLabel& Label9(int index) const { return columns_.at(index)->Number(); }  // band numbers
  QLabel& Label6() const { return *label6_; }                               // hover marker
  QTimer& Timer3() const { return *timer3_; }                               // the flattening glide

  // The equalizer the window shows.
  const EqualizerModel& Model() const { return model_; }
  // Starts the flattening glide over the bands as they stand (Timer3 then runs it).
  void StartGlide() { model_.StartGlide(); }

  // Start-up and geometry.
  void BuildBandControls();
  void Form_Load();
  void Form_Resize();

  // Command buttons.
  void Command1_Click(int index);
  void CopyEqString();
  void ExitProgram();
  // Ends the program: closes every window and stops the tools it started.
  void CleanUnload();

  // Preset options: 0 "No Preset", 1 to 6.
  void Option1_Click(int index);

  // Jobs: the source file, its duration probe and the preview.
  void OpenSourceFile();
  // Makes `path` the source as a choice in the open dialog does: the path box, the buttons
  // that need a source, the probe. The start-up file named on the command line comes here.
  void OpenSource(const std::string& path);
  void GetSourceDuration();
  void AudioPreview();
  void PreviewSound();
  void objDOS_ReceiveOutputs(const std::string& CommandOutputs);
  // The probe's and the preview's tools run while the event loop goes on: true until the
  // probe's output has ended, and while a preview plays.
  bool Probing() const { return probing_; }
  bool PreviewPlaying() const { return preview_ != nullptr; }
  // Stops the preview's player, as closing its window would, and waits for it to end.
  void StopPreviewPlayer();
  // The live channel of the player that plays now; null while none plays or while it
  // takes no changes.
  LivePreview* PreviewLink() const { return preview_ ? preview_->live.get() : nullptr; }
  // The position the playing player last reported, in seconds.
  std::optional<double> PreviewPosition() const;

  // Tone controls (Scroll and Change are handled alike).
  void Slider1_Change(int index);
  void Slider2_Change();
  void Slider3_Change();
  void Label4_MouseUp(int index);
  void Option2_Click(int index);
  void Option3_Click(int index);

  // Feedback.
  void HighlightBandLabel(int index);
  void ResetGainLabelColors();
  void Check1_Click();
  void Timer3_Timer();

  // Hover help.
  void Form_MouseMove();
  void Slider1_MouseMove(int index);
  void Label4_MouseMove(int index);
  void Option3_MouseMove(int index);
  void Picture1_MouseMove(int index);
  void Picture4_MouseMove();
  void Slider2_MouseMove();
  void Text1_MouseMove();

  int BandSliderCount() const { return static_cast<int>(columns_.size()); }

  // A note in the status strip on what the user just did; it stands over the band read-out
  // and the output warning until the next change of a setting.
  using StatusNote = StatusMessage;
  void ShowStatusNote(StatusNote note);
  // What the status strip's note says now; empty when none stands there.
  std::string StatusNoteText() const;

  // Undo and redo of the settings (ui/form1_history.cpp): each settled change is one step (a
  // drag once it is let go, a preset load, a range change, a whole glide, an import). Undo and
  // redo are one intent of the model, so everything that follows a change follows.
  void UndoSettings();
  void RedoSettings();
  const SettingsHistory& History() const { return history_; }

  // Listening comparisons while the preview plays (ui/form1_compare.cpp): the bypass (every
  // band at 0 and the volume at 1, through the running player) and the loudness-matched
  // compare. Neither touches the settings, the EQ string or the render.
  void ToggleBypass();
  void ToggleLevelMatch();
  bool Bypassed() const { return bypassed_; }
  bool LevelMatched() const { return levelMatched_; }
  // What the preview is handed now: the settings' values, or the comparison's.
  PreviewValues PreviewValuesNow() const;

  // Curves of other equalizers (ui/form1_curves.cpp): a target read from a file and fitted
  // into the controls as one step, and the settings written for another equalizer.
  void ImportCurveFile();
  void ImportCurve(const std::string& path);
  void ExportSettingsFile();
  // The target of the last import, drawn behind the curve until the next change.
  const std::optional<TargetCurve>& ShownTarget() const { return shownTarget_; }

  // The band panel's commands: their keys and its context menu (ui/band_panel_commands.cpp).
  BandPanelCommands& Commands() const { return *commands_; }

 protected:
  // Files dropped on the window (ui/form1_drop.cpp): a source opens as Open Source opens it,
  // a target curve is imported.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // The mouse over the controls: each takes the moves over it (and a gain label its
  // release) as its own, and a move over a control never reaches the panel beneath.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The designed layout, container by container.
  void BuildBandPanel();
  void BuildCommandPanel();
  void BuildOptionsPanel();
  void BuildStatusStrip();
  void BuildFormControls();
  // Each control's object name is its name in the window's design: "Slider1(5)",
  // "Command1(8)", "Label7(4)", "Check1".
  void NameControls();
  void WireHandlers();
  // The exclusive group of options, each option by its index.
  QButtonGroup* OptionGroup(const std::map<int, QRadioButton*>& options);
  // Has the control tell `onMove` of the mouse moving over it, with or without a button
  // held.
  void OnMouseMove(QWidget& control, std::function<void()> onMove);

  // Shows what an intent of the model changed; the controls it sets raise no intents.
  void ShowChanges(const EqualizerChanges& changes);
  // The controls and texts as the model stands, all of them.
  void ShowModel();
  void ShowBandPositions(const EqualizerChanges& changes);
  void ShowTexts(const EqualizerChanges& changes);
  void ShowOptions(const EqualizerChanges& changes);
  // The band's indicator bar at its slider's position, and the gain bar.
  void DrawBandBar(int index);
  void DrawGainBar();
  // The label of a text the model holds; null for the ones shown otherwise.
  QWidget* TextControl(ViewText which) const;
  PresetFileLocation PresetFile() const;

  // The combined response behind the band sliders and the warning before bad output.
  // Any change of the chain, the gain, the range or the rate marks the curve and settles
  // the response once the current event has been handled, so the 32 rebuilds of a
  // bandwidth change or a glide tick cost one curve and one check.
  void ResponseChanged();
  void SettleResponse();
  void CheckOutputWarning();
  // Label7(kValueStatus) as the model has it: the band read-out, a warning about the output
  // in its place, or a note on what the user just did (cut to the label's width).
  void ShowValueStatus();
  // What became of a Save Preset, as a note.
  void ShowSaveResult(int preset, const PresetSaveResult& result);
  // The rate the chain is judged at: the source's once the probe has read it.
  int OutputSampleRate() const { return model_.SampleRate(); }
  // Where the curve is drawn: the band columns, the panel's inner width and the rate give
  // its samples, kept while only the chain changes.
  struct CurvePlace {
    std::vector<CurveColumn> columns;
    double leftX = 0, rightX = 0;
    int sampleRate = 0;
    friend bool operator==(const CurvePlace&, const CurvePlace&) = default;
  };
  CurvePlace CurrentCurvePlace() const;
  CurveScale CurrentCurveScale() const;
  // Recomputes the curve when it is marked or the panel has changed, and repaints the part
  // of the panel where its drawing changed.
  void RefreshResponseCurve();

  // The preview that plays. Its players follow the settings live: every change goes to the
  // playing one as commands, and a change of the chain's shape has a new player take over
  // at the position reached. One preview plays at a time.
  struct PreviewRun {
    std::shared_ptr<DOSOutputs> runner;
    std::unique_ptr<LivePreview> live;            // null while the player takes no changes
    PlayerOutput output;                          // what the playing player has said
    std::string item;                             // the -af item it was given
    bool restartOnChange = false;                 // changes go to it by restarts, not as commands
    std::chrono::steady_clock::time_point began;  // when it started
    bool hadFocus = false;                        // this window had the keyboard then
    std::chrono::steady_clock::time_point focusTakenAt;  // when the window last took it back
    bool restart = false;             // a new player takes over once this one has ended
    std::optional<double> restartAt;  // where it takes over, when known
    // The next player: where it starts (seconds as text, empty for the beginning), and
    // whether it plays the EQ string as just built rather than the chain the settings give.
    std::string start;
    bool fresh = false;
    std::unique_ptr<RunnerSlot> reader;  // hands the players' output to ReadPreviewOutput
  };
  // Starts the preview's next player; the event loop reads its output, and once the output
  // has ended PlayerEnded says what became of it: another player takes over, as the run says,
  // or the preview ends.
  void StartPlayer();
  void PlayerEnded();
  void EndPreview();
  // Has the player make way for another: from the start, or at a position.
  void StartPreviewOver();
  void RestartPlayer(PreviewRun& run, std::optional<double> at);
  // What the player's -af item holds besides the chain, and its window.
  PreviewExtras PlayerExtras(const LivePreview* live) const;
  std::vector<std::string> PlayerWindowItems() const;
  void TakeFocusFromPlayer();
  // After every change of the settings: hands the chain they now give to the player.
  void FollowPreview();
  void ReadPreviewOutput(PreviewRun& run, const std::string& chunk);
  void ShowLiveNote(const std::string& reason);

  // After an intent that changed a setting (ShowChanges calls it): the settings' step in the
  // history, the end of a bypass and of a shown target, and the loudness-matched figure.
  void SettingsChanged();
  void SettleHistory();
  SettingsSnapshot CurrentSnapshot() const;
  // Puts the snapshot's positions back through the model in one intent; with `exactTexts`
  // its built chain too, so that the EQ string is the snapshot's byte for byte.
  void ApplySnapshot(const SettingsSnapshot& snapshot, bool exactTexts);
  void ShowCompareNote();
  // Switches a comparison on or off: the player and the status strip follow.
  void ToggleCompare(bool& mode);
  // The bypass ends with a change of the settings; the player follows them again.
  void EndBypass();
  // The shown target at the curve's level, as the band panel draws it; empty while none is
  // shown.
  QPainterPath ShownTargetPath() const;
  void HideShownTarget();

  SettingsHistory history_;
  bool applyingSnapshot_ = false;
  bool historyPending_ = false;
  bool bypassed_ = false;
  bool levelMatched_ = false;
  std::optional<TargetCurve> shownTarget_;
  BandPanelCommands* commands_ = nullptr;

  BandPanel* bandPanel_ = nullptr;
  std::map<int, Panel*> picture1_;  // the other panels, 1 to 3
  std::vector<std::unique_ptr<BandColumn>> columns_;
  std::map<int, QLabel*> label2_;
  int line1_ = -1;

  TextBox* text1_ = nullptr;
  std::map<int, QPushButton*> command1_;
  QSlider* slider2_ = nullptr;
  QSlider* slider3_ = nullptr;
  std::map<int, QLabel*> label4_;
  std::map<int, QLabel*> label8_;
  Line* line10_ = nullptr;
  Line* line9_ = nullptr;

  std::map<int, QLabel*> label3_;
  QLabel* label5_ = nullptr;
  std::map<int, QRadioButton*> option1_;
  std::map<int, QRadioButton*> option2_;
  std::map<int, QRadioButton*> option3_;
  Panel* picture3_ = nullptr;
  QCheckBox* check1_ = nullptr;

  Panel* picture4_ = nullptr;
  std::map<int, QLabel*> label7_;
  QLabel* label6_ = nullptr;
  QTimer* timer3_ = nullptr;

  // What a move of the mouse over a control does (OnMouseMove).
  std::map<const QObject*, std::function<void()>> mouseMoves_;

  // The runner of the probe and the preview; holding one subscribes this window.
  RunnerSlot objDOS{[this](const std::string& chunk) { objDOS_ReceiveOutputs(chunk); }};
  bool probing_ = false;              // the runner in objDOS is the duration probe
  ProbeReader probe_;                 // what the probe of the source has said
  bool previewAfterProbe_ = false;    // Preview Audio was pressed while the probe ran
  std::function<void()> afterProbe_;  // what follows the probe that runs
  bool ending_ = false;               // CleanUnload has begun
  // Once the probe's output has ended: the preview gets the window's runner back, and what
  // was to follow the probe follows (a preview pressed meanwhile starts).
  void EndProbe();
  // Runs the action once the probe of the source that was just opened has ended.
  void WhenProbed(std::function<void()> action);

  std::unique_ptr<PreviewRun> preview_;             // the preview that plays
  std::set<std::string> playersWithoutLive_;        // players seen refusing the azmq filter
  std::set<std::string> playersRestartedOnChange_;  // players seen not answering a change
  bool liveNoteShown_ = false;
  bool restartNoteShown_ = false;

  EqualizerModel model_;
  bool showing_ = false;  // ShowChanges is setting the controls

  // The curve drawn from the built chain and what it was drawn for.
  CurvePlace curvePlace_;
  std::vector<CurveSample> curveSamples_;
  CurveScale curveScale_;
  bool curveDirty_ = true;
  bool settlePending_ = false;
};

}  // namespace veq
