#pragma once

#include <QPointer>
#include <string>
#include <vector>

#include "core/equalizer_state.h"
#include "jobs/probe_reader.h"

namespace veq {

class Form1;
class Form2;
class Form3;

// The main window's caption; a running render writes its progress there meanwhile.
inline constexpr const char* kMainWindowTitle = "Veltrano Graphic Equalizer";

// Everything that lives for the whole process: the one settings record, the jobs'
// texts, the minimized flag and the three windows (null while not loaded).
struct AppContext {
  EqualizerState state;

  std::string SourceShortPath;  // the source as the tool lines use it
  std::string SourceDuration;   // whole seconds as digits, or empty
  int SourceSampleRate = 0;     // Hz, as the probe read it; 0 until then
  // What the source's probe read, once its output has ended (SourceProbe.ended), so that an
  // empty list of audio streams then means the source has no audio.
  ProbeFacts SourceProbe;
  std::string OutputPath;       // as the save dialog returned it
  std::string OutputShortPath;  // the output as the render line uses it

  bool MainWindowMinimized = false;

  QPointer<Form1> form1;
  QPointer<Form2> form2;
  QPointer<Form3> form3;
};

AppContext& App();

}  // namespace veq
