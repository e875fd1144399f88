#pragma once

#include <QPointer>
#include <array>
#include <string>
#include <vector>

#include "jobs/runner_slot.h"
#include "jobs/time_report_reader.h"
#include "platform/button.h"
#include "platform/label.h"
#include "platform/panel.h"
#include "platform/progress_bar.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace veq {

// The "Saving" window: one second after it loads it runs ffmpeg on the source with the
// current gain and EQ string, follows the tool's "time" reports in its label and bar and
// in the main window's caption, and tells at the end whether the file was written. When it
// closes, the main window gets its own caption back.
class Form2 : public Window {
  Q_OBJECT

 public:
  // Loading the window (created hidden) arms Timer1. owner is the main window.
  explicit Form2(Window* owner);

  Label& Label1(int index) { return *label1_.at(index); }
  ProgressBar& PBar() { return *pbar_; }
  Button& Command1() { return *command1_; }
  Timer& Timer1() { return *timer1_; }
  Panel& Picture2() { return *picture2_; }

  // Runs the render and finishes the progress display.
  void DosCommand();
  void objDOS_ReceiveOutputs(const std::string& CommandOutputs);

  // An output file was chosen for this window (the name shown in Label1(1)). A file that
  // still holds only its placeholder line when the window goes is removed.
  void AddOutput(const std::string& outputShortPath);
  // The chosen output was the source itself: nothing is written and no job starts.
  void RefuseOutput(const std::string& chosenPath);
  // The chosen output could not be created, for the system's reason; the render that
  // follows fails with it.
  void OutputNotCreated(const std::string& reason);

  bool JobRunning() const { return jobRunning_; }

 private:
  void BuildMeterPanel();
  void Timer1_Timer();
  void Command1_Click();
  void OnUnloading();
  void RemoveLeftoverOutputs();

  std::array<Label*, 3> label1_{};
  ProgressBar* pbar_ = nullptr;
  Button* command1_ = nullptr;
  Timer* timer1_ = nullptr;
  Panel* picture2_ = nullptr;
  QPointer<Window> owner_;

  RunnerSlot objDOS;
  bool jobStarted_ = false;
  bool jobRunning_ = false;
  bool stopRequested_ = false;
  std::string jobOutput_;  // the output file of the running job
  std::string notCreatedReason_;
  std::vector<std::string> outputs_;
  TimeReportReader timeReports_;  // the running job's progress, read as its output grows
};

// The progress window, loading it (hidden) when it is not loaded.
Form2& LoadForm2(Window* owner);

}  // namespace veq
