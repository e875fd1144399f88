#include "cli/cli_main.h"

#include <fcntl.h>
#include <unistd.h>

#include <exception>
#include <iostream>
#include <optional>
#include <sstream>

#include "cli/cli_arguments.h"
#include "cli/curve_import.h"
#include "cli/interrupt_watch.h"
#include "cli/progress_line.h"
#include "cli/render_files.h"
#include "cli/response_table.h"
#include "cli/result_output.h"
#include "cli/settings_output.h"
#include "core/left_out_filters.h"
#include "core/response_model.h"
#include "jobs/in_process_probe.h"
#include "jobs/program_folder.h"
#include "presets/preset_file_location.h"
#include "presets/preset_lookup.h"

namespace veq {

namespace {

constexpr int kRefused = 2;
constexpr int kFailed = 1;

constexpr const char* kUsage =
    R"usage(Usage:
  veltrano-eq [FILE]                    open the equalizer window, with FILE as the source
  veltrano-eq --response N [--rate R]   print the response of preset N as CSV
  veltrano-eq --render N SOURCE... --out FOLDER [--ext EXT] [--overwrite | --skip-existing]
              [--jobs J] [--fail-on-clip] [--json]
                                        render each SOURCE with preset N into FOLDER
  veltrano-eq --render --import FILE [--rate R] SOURCE... --out FOLDER [...]
                                        the same with the fit of the curve in FILE
  veltrano-eq --import FILE --into N [--rate R]
                                        fit the equalizer to the curve in FILE, save it as N
  veltrano-eq --export N --format apo|graphiceq|easyeffects [--rate R]
              [--out FILE [--overwrite]] write preset N for another equalizer
  veltrano-eq -h | --help | -v | --version

The window also takes Qt's own options, such as -platform NAME, -style NAME or
-qwindowgeometry WxH+X+Y. Put -- before a FILE whose name starts with "-".

N is a preset number from 1 to 6, loaded from the preset file exactly as clicking it in the
window loads it. The preset file is AppPresets.ini in the program folder when that folder or
that file may be written; otherwise $XDG_CONFIG_HOME/veltrano-eq/AppPresets.ini (with
~/.config when XDG_CONFIG_HOME is unset), read from the program folder's file until it
exists. The program folder is the executable's folder, or the folder in the environment
variable VELTRANO_PROGRAM_FOLDER when that is set.

--response prints "frequency_hz,gain_db" rows: the gain of the whole chain, master gain
included, on 200 log-spaced frequencies from 10 Hz to just below half the sample rate, as
a render at that rate runs it. Standard error names the filters such a render leaves out
("20K band left out at 44100Hz").
  --rate R       the sample rate in Hz (default 44100)

--render runs ffmpeg on each SOURCE as "Save As" does and writes FOLDER/<source name>.
  --import FILE  in place of N: fit the equalizer to the curve in FILE as --import does
                 (at 44100 Hz, or --rate R) and render with that fit; the preset file is
                 not read or written. The fit's errors are told on standard error first
  --ext EXT      give the outputs this extension instead of the source's (with or without
                 the dot); ffmpeg picks the output format from it, so a source without
                 an extension needs it
  --overwrite    replace outputs that exist (a source is never replaced)
  --skip-existing
                 an output that exists is a finished one: it is left alone, reported as
                 skipped, and counts as rendered for the exit status, so a batch that was
                 interrupted resumes where it stopped (an output is only ever put under its
                 name whole). Not with --overwrite
  --json         one JSON object per source on a line instead of the result line: "source",
                 "output", "status" (done, skipped, refused: turned away before its audio
                 was read, failed, interrupted), "reason", "peak_dbfs", "clipped", "peak",
                 "notes", "left_out", "sample_rate", "rendered_seconds", "source_seconds"
                 and "line", the result line itself. A name that is not UTF-8 has each byte
                 that breaks UTF-8 shown as U+FFFD, and its exact bytes in hexadecimal
                 under the same key with "_hex" after it ("source_hex")
  --jobs J       render up to J sources at once (default: one per processor)
  --fail-on-clip exit with status 1 when an output was written clipped
  --             every argument after it is a source, also one starting with "-"
A filter that would spoil the whole output at a source's sample rate (a band at exactly
half the rate, or one too wide for its place below it) is left out of that render.
Each file ends with one line, in the order of the sources: "done: OUT (peak -0.4 dBFS)",
"done: OUT (clipped: peak +3.1 dBFS)", "done: OUT (peak -0.4 dBFS; 8K band left out at
16000Hz)", "skipped: OUT exists (use --overwrite)" or "failed: SOURCE: reason". The peak
is the output's, measured during the render; "clipped" means it reached full scale. What
the output lacks of the source follows it: "1.78 s of 3.03 s rendered: the source is cut
short", "1 of 2 audio streams rendered" (the first is), "cover picture left out" (kept in
MP3, FLAC, M4A and MP4). Only sound is encoded. The output keeps the source's codec (for the
same extension), sample format, bit rate and tags as far as its format can hold them. On a
terminal a progress bar shows the render, or for several sources how many have ended and how
far each running one is.

--import reads Equalizer APO configuration text, as AutoEq's GraphicEQ.txt, ParametricEQ.txt
and FixedBandEQ.txt hold it: "Preamp: -6.1 dB", "Filter 1: ON PK Fc 105 Hz Gain 6.5 dB Q 0.70"
(PK, PEQ, LSC, HSC, LS, HS; "BW Oct 1.5" in place of Q) and "GraphicEQ: 20 -5.4; 21 -5.3; ...".
Filters that are OFF or of other kinds are skipped and named. It fits the 32 bands (whole
steps of the +/- 12 db range), the bandwidth and the gain to the curve from 20 Hz to 16 kHz,
as a render at the rate runs them, saves them as preset N (its other presets are kept) and
says how close the fit came: the RMS and the largest difference in dB, the mean level aside.
  --rate R       the sample rate in Hz the fit runs at (default 44100)

--export writes preset N as it runs at the rate (default 44100; --rate R) for another
equalizer: "apo", Equalizer APO configuration (Preamp and one PK filter per band, the
bandwidth in octaves); "graphiceq", one AutoEq GraphicEQ line of 127 points from 20 Hz to
20 kHz; "easyeffects", an EasyEffects output preset with one equalizer. It goes to standard
output, or with --out FILE to a new file, or with --overwrite to one that is there (never a
read-only one, or one that is no regular file).

Exit status: 0 success, also for a clipped output (unless --fail-on-clip); 1 a file was not
rendered (or written clipped, with --fail-on-clip), a curve was refused or not saved, an
export was not written, the results could not be written to standard output, or there is
no display for the window; 2 bad arguments, the preset file cannot be read, or the preset
is not saved; 130 interrupted.
)usage";

int Refuse(const std::string& reason) {
  std::cerr << "veltrano-eq: " << reason << "; see --help" << std::endl;
  return kRefused;
}

// A text that could not be written to standard output is said in one line on standard error,
// and fails the run.
int WriteFailed(const ResultOutput& out, const char* what) {
  std::cerr << "veltrano-eq: cannot write " << what << " to standard output: " << out.Error()
            << std::endl;
  return kFailed;
}

// The text, written whole to standard output; the exit status.
int WriteResult(const std::string& text, const char* what) {
  ResultOutput out(STDOUT_FILENO);
  return out.Write(text) ? 0 : WriteFailed(out, what);
}

// The response of what a render at the rate would run; the filters it would leave out are
// named, and are no error: the render runs fine without them.
int RunResponse(const CliRequest& request, const ChainModel& chain) {
  // A load that moved no band leaves the EQ string unbuilt; the tools then get the volume
  // filter alone.
  const std::string leftOut = LeftOutNote(chain, request.sampleRate);
  if (!leftOut.empty()) std::cerr << "veltrano-eq: " << leftOut << std::endl;
  std::ostringstream csv;
  WriteResponseCsv(chain, request.sampleRate, csv);
  return WriteResult(csv.str(), "the response");
}

// The export, on standard output (checked as every result is) or in the file of --out.
int RunExport(const CliRequest& request, const ChainModel& chain) {
  std::ostringstream text;
  const int status = ExportSettingsOf(request, chain, text, std::cerr);
  if (status != 0 || text.str().empty()) return status;
  return WriteResult(text.str(), "the export");
}

// The renders, with their result lines on standard output. Lines that could not be written
// make the run a failed one, however the renders went: nobody has been told of them.
int RunRender(const CliRequest& request, const EqualizerState& state,
              const std::string& programFolder) {
  WatchForInterrupts();
  ProgressLine progress(STDERR_FILENO);
  ResultOutput out(STDOUT_FILENO);
  const int status = RenderSources(request, state, programFolder, out, progress);
  if (out.Error().empty()) return status;
  WriteFailed(out, "the results");
  return status == 0 ? kFailed : status;
}

// The standard descriptors, before anything else opens a file: a closed standard input or
// standard error is given the null device, so that no file the program opens takes its number
// (and a message meant for standard error never goes into it). A closed standard output would
// lose every result; nothing is done then. False for that.
bool StandardDescriptorsReady() {
  if (!IsOpenDescriptor(STDIN_FILENO)) open("/dev/null", O_RDONLY);
  if (!IsOpenDescriptor(STDOUT_FILENO)) {
    std::cerr << "veltrano-eq: standard output is closed, so nothing could be reported"
              << std::endl;
    return false;
  }
  if (!IsOpenDescriptor(STDERR_FILENO)) open("/dev/null", O_WRONLY);
  return true;
}

int Run(const CliRequest& request) {
  switch (request.action) {
    case CliAction::Help:
      return WriteResult(kUsage, "the usage");
    case CliAction::Version:
      return WriteResult(std::string("veltrano-eq ") + VELTRANO_VERSION + "\n", "the version");
    case CliAction::Response:
    case CliAction::Render:
    case CliAction::Import:
    case CliAction::Export:
      break;
  }
  const std::string programFolder = ProgramFolder();
  // A render of a fitted curve needs no preset.
  if (request.action == CliAction::Render && request.preset == 0) {
    const std::optional<EqualizerState> fitted = FittedState(request, std::cerr);
    return fitted ? RunRender(request, *fitted, programFolder) : kFailed;
  }
  const PresetFileLocation presetFile = LocatePresetFile(programFolder);
  if (const std::string problem = PresetFileProblem(presetFile); !problem.empty()) {
    std::cerr << "veltrano-eq: cannot read the preset file " << problem << std::endl;
    return kRefused;
  }
  if (request.action == CliAction::Import) return ImportCurve(request, presetFile, std::cerr);
  if (!PresetIsSaved(request.preset, presetFile)) {
    std::cerr << "veltrano-eq: preset " << request.preset << " is not saved in "
              << PresetReadPath(presetFile.path, presetFile.startingFile) << std::endl;
    return kRefused;
  }
  if (request.action == CliAction::Response) {
    return RunResponse(request, SelectedPresetChain(request.preset, presetFile));
  }
  if (request.action == CliAction::Export) {
    return RunExport(request, SelectedPresetChain(request.preset, presetFile));
  }
  return RunRender(request, SelectedPresetState(request.preset, presetFile), programFolder);
}

}  // namespace

int RefuseWithUsage(const std::string& reason) {
  std::cerr << "veltrano-eq: " << reason << '\n' << kUsage << std::flush;
  return kRefused;
}

int CliMain(const std::vector<std::string>& arguments) {
  if (!StandardDescriptorsReady()) return kFailed;
  const CliParse parse = ParseCliArguments(arguments);
  if (!parse.request) return Refuse(parse.error);
  // A render probes its sources with FFmpeg's libraries, which load meanwhile.
  std::optional<ProbeLibrariesPreload> preload;
  if (parse.request->action == CliAction::Render) preload.emplace();
  try {
    return Run(*parse.request);
  } catch (const std::exception& error) {
    std::cerr << "veltrano-eq: " << error.what() << std::endl;
    return 1;
  }
}

}  // namespace veq
