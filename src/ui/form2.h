#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jobs/probe_reader.h"
#include "jobs/runner_slot.h"
#include "jobs/source_file.h"
#include "jobs/source_render.h"
#include "jobs/staged_output.h"
#include "jobs/time_report_reader.h"
#include "platform/progress_bar.h"
#include "platform/window.h"

namespace veq {

// The "Saving" window: one second after it loads it runs ffmpeg on the source with the
// current gain and EQ string into the staged output, follows the tool's "time" reports in its
// label and bar and in the main window's caption, and tells at the end whether the file was
// written; only a finished render takes the chosen name. When it closes, the main window
// gets its own caption back. Its controls are named (objectName) as the window names them:
// "Label1(0)" to "Label1(2)", "PBar", "Command1", "Picture2" (the level meter's
// picture, MeterPicture) and "Timer1".
class Form2 : public Window {
  Q_OBJECT

 public:
  // Loading the window (created hidden) arms Timer1. owner is the main window.
  explicit Form2(Window* owner);

  QLabel& Label1(int index) { return *label1_.at(index); }
  ProgressBar& PBar() { return *pbar_; }
  QPushButton& Command1() { return *command1_; }
  // One shot, 1000 ms after the load; active until it has started the render.
  QTimer& Timer1() { return *timer1_; }
  QWidget& Picture2() { return *picture2_; }

  // Starts the render; the window's event loop reads it, and its end finishes the progress
  // display.
  void DosCommand();
  void objDOS_ReceiveOutputs(const std::string& CommandOutputs);

  // An output was chosen and staged for this window (its name is shown in Label1(1)), with
  // the source opened as the render reads it. The job renders into the output chosen last;
  // the staged files that no job renders go with the window.
  void AddOutput(StagedOutput staged, SourceFile source);
  // The chosen output cannot be written ("Not saved: " + reason): nothing is written, and a
  // job that has not started yet does not start.
  void RefuseOutput(const std::string& chosenPath, const std::string& reason);

  bool JobStarted() const { return jobStarted_; }
  bool JobRunning() const { return jobRunning_; }

 private:
  void Timer1_Timer();
  void Command1_Click();
  void OnUnloading();
  // A render and its runner, kept until the render's output has ended.
  struct Job {
    std::shared_ptr<DOSOutputs> runner;
    std::optional<SourceRender> render;
    bool stopRequested = false;  // the window closed while it ran
  };
  // Judges the ended render, storing it under its name when it succeeded, and lets it go.
  static std::optional<RenderOutcome> EndJob(Job& job);
  void JobEnded(const std::optional<RenderOutcome>& outcome);
  // What the window says of the ended render (nothing: no output was staged for it).
  void ShowOutcome(const std::optional<RenderOutcome>& outcome);

  std::array<QLabel*, 3> label1_{};
  ProgressBar* pbar_ = nullptr;
  QPushButton* command1_ = nullptr;
  QTimer* timer1_ = nullptr;
  QWidget* picture2_ = nullptr;  // the meter's picture (ui/meter_picture)
  QPointer<Window> owner_;

  RunnerSlot objDOS;
  bool jobStarted_ = false;
  bool jobRunning_ = false;
  std::shared_ptr<Job> job_;  // the render running
  // What Save As chose: the output, and the source as it was open then, with its facts (the
  // window may open another source before the job starts); chosen and staged, not yet taken
  // by the job.
  std::vector<SourceRender> outputs_;
  TimeReportReader timeReports_;  // the running job's progress, read as its output grows
};

// The progress window, loading it (hidden) when it is not loaded.
Form2& LoadForm2(Window* owner);

}  // namespace veq
