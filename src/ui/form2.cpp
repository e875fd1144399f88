#include "ui/form2.h"

#include <QFontMetrics>
#include <cstdlib>

#include "jobs/output_peak.h"
#include "jobs/program_folder.h"
#include "jobs/render_job.h"
#include "platform/appearance.h"
#include "platform/output_watch.h"
#include "ui/app_state.h"
#include "ui/meter_picture.h"

namespace veq {

namespace {

const QColor kSilver(192, 192, 192);

// A label of the window: its text shown as it is (a caption such as "<%OutPutFile%>" is no
// markup), at the top, on its own background.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption, int x, int y, int w,
                  int h, const QColor& back) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setText(caption);
  label->setGeometry(x, y, w, h);
  SetBackColor(*label, back);
  return label;
}

// What the window says of a finished render: "Progress: 100% Completed, peak -0.4 dBFS"; with
// what the file lacks of the source, "Completed, peak -0.4 dBFS; cover picture left out", or
// for a source cut short "Rendered 1.78 s of 3.03 s, peak -0.4 dBFS". The tip then says it all.
struct Completion {
  std::string caption;
  std::string tip;
};

Completion DescribeCompletion(std::optional<double> peak,
                              const std::optional<RenderedLength>& length,
                              const std::vector<std::string>& lacks) {
  Completion completion;
  std::string head = lacks.empty() ? "Progress: 100% Completed" : "Completed";
  if (length) {
    head = "Rendered " + DescribeSeconds(length->seconds) + " of " +
           DescribeSeconds(length->announced);
  }
  completion.caption = head;
  std::vector<std::string> notes;
  if (peak) {
    completion.caption += ", " + DescribePeak(*peak);
    notes.push_back(DescribePeak(*peak));
  }
  if (length) notes.push_back(DescribeShortRender(*length));
  for (const std::string& lack : lacks) {
    completion.caption += "; " + lack;
    notes.push_back(lack);
  }
  if (length || !lacks.empty()) {
    completion.tip = "Completed";
    for (std::size_t i = 0; i < notes.size(); ++i) {
      completion.tip += (i == 0 ? ": " : "; ") + notes[i];
    }
  }
  return completion;
}

}  // namespace

Form2::Form2(Window* owner)
    : Window(owner, WindowKind::kFixedDialog),
      owner_(owner),
      objDOS([this](const std::string& chunk) { objDOS_ReceiveOutputs(chunk); }) {
  setWindowTitle("Saving");
  SetBackColor(*this, kSilver);
  SetStartPosition(StartPosition::kCentreOwner);

  label1_[0] = MakeLabel(this, "Label1(0)", "Saving As", 16, 16, 81, 17, kSilver);
  label1_[1] = MakeLabel(this, "Label1(1)", "<%OutPutFile%>", 16, 40, 401, 17, kSilver);
  AddLine(16, 64, 424, 64, QColor(160, 160, 160));
  command1_ = new QPushButton("Close", this);
  command1_->setObjectName("Command1");
  command1_->setGeometry(344, 72, 81, 25);
  // Wide enough, up to the Close button, for the completed text with the peak after it.
  label1_[2] = MakeLabel(this, "Label1(2)", "Progress: 00% Completed", 16, 80, 321, 17, kSilver);
  pbar_ = new ProgressBar(this, 100);
  pbar_->setObjectName("PBar");
  pbar_->setGeometry(16, 104, 409, 17);
  picture2_ = new MeterPicture(this);
  picture2_->setObjectName("Picture2");
  picture2_->setGeometry(16, 128, 409, 57);
  timer1_ = new QTimer(this);
  timer1_->setObjectName("Timer1");
  timer1_->setSingleShot(true);
  timer1_->setInterval(1000);

  connect(command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(timer1_, &QTimer::timeout, this, [this] { Timer1_Timer(); });
  connect(this, &Window::Unloading, this, [this] { OnUnloading(); });

  // Load: size, icon, the bar's upper limit from the probed duration, and the timer.
  SetOuterSizeTwips(6900, 3420);
  if (owner_) setWindowIcon(owner_->windowIcon());
  const std::string& duration = App().SourceDuration;
  if (!duration.empty()) {
    const double seconds = std::strtod(duration.c_str(), nullptr);
    if (seconds > 0) pbar_->SetMax(seconds);
  }
  timer1_->start();
}

void Form2::AddOutput(StagedOutput staged, SourceFile source) {
  const AppContext& app = App();
  std::string outputName = staged.OutputPath();
  outputs_.emplace_back(std::move(source), app.SourceShortPath, app.SourceShortPath,
                        app.SourceProbe, app.SourceSampleRate, std::move(staged),
                        std::move(outputName));
}

void Form2::RefuseOutput(const std::string& chosenPath, const std::string& reason) {
  if (!jobStarted_) timer1_->stop();
  label1_[1]->setText(QString::fromStdString(chosenPath));
  const QString text = QString::fromStdString("Not saved: " + reason);
  label1_[2]->setText(text);
  label1_[2]->setToolTip(text);
}

void Form2::Timer1_Timer() {
  // One load starts at most one job: the timer is a one-shot.
  if (jobStarted_ || IsUnloaded()) return;
  objDOS.Store(std::make_shared<DOSOutputs>());
  DosCommand();
}

void Form2::DosCommand() {
  jobStarted_ = true;
  jobRunning_ = true;
  timeReports_ = TimeReportReader();
  auto job = std::make_shared<Job>();
  job->runner = objDOS.Get();
  // The job renders into the staged file of the output chosen last, from its source.
  if (!outputs_.empty()) {
    job->render.emplace(std::move(outputs_.back()));
    outputs_.pop_back();
  }
  if (job->runner && job->render) {
    const AppContext& app = App();
    job->render->Prepare(*job->runner, ProgramFolder(), app.state.MasterGain, app.state.BuiltChain);
    if (job->runner->StartCommand()) {
      // The window's event loop reads the tool's output as it comes; the job lives until its
      // output has ended, with this window or without it.
      job_ = job;
      QPointer<Form2> self(this);
      WatchDescriptor(job->runner->OutputDescriptor(), [job, self] {
        if (job->runner->ReadOutputs()) return true;
        const std::optional<RenderOutcome> outcome = EndJob(*job);
        if (self) self->JobEnded(outcome);
        return false;
      });
      return;
    }
  }
  JobEnded(EndJob(*job));
}

std::optional<RenderOutcome> Form2::EndJob(Job& job) {
  std::optional<RenderOutcome> outcome;
  if (job.runner && job.render) {
    outcome =
        job.render->Finish(*job.runner, job.stopRequested, job.render->Staged().OutputExisted());
  }
  // A failed or stopped render, or one the name could not take, leaves only its staged file,
  // which goes now; the chosen name holds what it held before.
  job.render.reset();
  job.runner.reset();
  return outcome;
}

void Form2::JobEnded(const std::optional<RenderOutcome>& outcome) {
  job_.reset();
  jobRunning_ = false;
  if (!IsUnloaded()) ShowOutcome(outcome);
  objDOS.Store(nullptr);
}

void Form2::ShowOutcome(const std::optional<RenderOutcome>& outcome) {
  if (outcome && outcome->written) {
    const Completion completion =
        DescribeCompletion(outcome->peak, outcome->shortBy, outcome->lacks);
    // A caption wider than its label ends in an ellipsis; the tip holds the whole.
    const QString caption = QFontMetrics(label1_[2]->font())
                                .elidedText(QString::fromStdString(completion.caption),
                                            Qt::ElideRight, label1_[2]->width());
    label1_[2]->setText(caption);
    label1_[2]->setToolTip(QString::fromStdString(completion.tip));
  } else if (outcome && outcome->refusal == RenderRefusal::kNoAudio) {
    const QString text = QString::fromStdString(
        "Not saved: " + RefusalText(RenderRefusal::kNoAudio, RefusalWording::kWindow));
    label1_[2]->setText(text);
    label1_[2]->setToolTip(text);
  } else {
    // The reason in a few words in the window's text, the tool's whole line in the tip.
    std::string reason;
    std::string detail;
    if (!outcome) {
      reason = detail = "The output file could not be created.";
    } else if (outcome->refusal) {
      reason = detail = RefusalText(*outcome->refusal, RefusalWording::kWindow, outcome->names);
    } else {
      reason = outcome->reason;
      detail = outcome->lastLine.empty() ? reason : outcome->lastLine;
    }
    label1_[2]->setText(QString::fromStdString("Render Failed: " + reason));
    label1_[2]->setToolTip(QString::fromStdString(detail));
  }
  pbar_->SetValue(0);
}

void Form2::objDOS_ReceiveOutputs(const std::string& CommandOutputs) {
  if (IsUnloaded()) return;
  // A report split between two reads is read once its time has arrived.
  const std::optional<std::string> timeReport = timeReports_.Read(CommandOutputs);
  if (!timeReport) return;
  const int oldValue = static_cast<int>(pbar_->Value());
  const std::optional<ProgressReport> report =
      ReadProgress(*timeReport, oldValue, static_cast<int>(pbar_->Max()));
  if (!report) return;
  if (report->seconds) pbar_->SetValue(*report->seconds);  // the bar refuses what is too large
  label1_[2]->setText(QString::fromStdString(report->label));
  if (owner_) {
    owner_->setWindowTitle(App().MainWindowMinimized
                               ? QString::fromStdString("Crop:  " + report->percent + "%")
                               : QString("No Caption Set"));
  }
}

void Form2::Command1_Click() {
  Unload();
}

void Form2::OnUnloading() {
  timer1_->stop();
  // The progress the render wrote into the main window's caption goes with this window.
  if (owner_) owner_->setWindowTitle(kMainWindowTitle);
  if (job_) {
    job_->stopRequested = true;
    job_->runner->Stop();
  }
  // The staged files no job took; the running job's own goes when the job returns.
  outputs_.clear();
}

Form2& LoadForm2(Window* owner) {
  AppContext& app = App();
  if (!app.form2 || app.form2->IsUnloaded()) app.form2 = new Form2(owner);
  return *app.form2;
}

}  // namespace veq
