#include "cli/cli_main.h"

#include <unistd.h>

#include <exception>
#include <iostream>

#include "cli/cli_arguments.h"
#include "cli/curve_import.h"
#include "cli/interrupt_watch.h"
#include "cli/progress_line.h"
#include "cli/render_files.h"
#include "cli/response_table.h"
#include "cli/settings_output.h"
#include "core/left_out_filters.h"
#include "core/response_model.h"
#include "jobs/program_folder.h"
#include "presets/preset_file_location.h"
#include "presets/preset_lookup.h"

namespace veq {

namespace {

constexpr int kRefused = 2;

constexpr const char* kUsage =
    R"usage(Usage:
  veltrano-eq [FILE]                    open the equalizer window, with FILE as the source
  veltrano-eq --response N [--rate R]   print the response of preset N as CSV
  veltrano-eq --render N SOURCE... --out FOLDER [--ext EXT] [--overwrite] [--jobs J]
              [--fail-on-clip]          render each SOURCE with preset N into FOLDER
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
  --ext EXT      give the outputs this extension instead of the source's (with or without
                 the dot); ffmpeg picks the output format from it
  --overwrite    replace outputs that exist (a source is never replaced)
  --jobs J       render up to J sources at once (default: one per processor)
  --fail-on-clip exit with status 1 when an output was written clipped
  --             every argument after it is a source, also one starting with "-"
A filter that would spoil the whole output at a source's sample rate (a band at exactly
half the rate, or one too wide for its place below it) is left out of that render.
Each file ends with one line, in the order of the sources: "done: OUT (peak -0.4 dBFS)",
"done: OUT (clipped: peak +3.1 dBFS)", "done: OUT (peak -0.4 dBFS; 8K band left out at
16000Hz)", "skipped: OUT exists (use --overwrite)" or "failed: SOURCE: reason". The peak
is the output's, measured during the render; "clipped" means it reached full scale. The
output keeps the source's codec (for the same extension), sample format, bit rate and tags
as far as its format can hold them. On a terminal a progress bar shows the render, or for
several sources how many have ended and how far each running one is.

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
export was not written, or there is no display for the window; 2 bad arguments, the preset
file cannot be read, or the preset is not saved; 130 interrupted.
)usage";

int Refuse(const std::string& reason) {
  std::cerr << "veltrano-eq: " << reason << "; see --help" << std::endl;
  return kRefused;
}

// The response of what a render at the rate would run; the filters it would leave out are
// named, and are no error: the render runs fine without them.
int RunResponse(const CliRequest& request, const EqualizerState& state) {
  // A load that moved no band leaves the EQ string unbuilt; the tools then get the volume
  // filter alone.
  const ChainModel chain = ModelEqString(state.EqString, state.MasterGain);
  const std::string leftOut = LeftOutNote(chain, request.sampleRate);
  if (!leftOut.empty()) std::cerr << "veltrano-eq: " << leftOut << std::endl;
  WriteResponseCsv(chain, request.sampleRate, std::cout);
  std::cout.flush();
  return 0;
}

int Run(const CliRequest& request) {
  switch (request.action) {
    case CliAction::Help:
      std::cout << kUsage;
      return 0;
    case CliAction::Version:
      std::cout << "veltrano-eq " << VELTRANO_VERSION << '\n';
      return 0;
    case CliAction::Response:
    case CliAction::Render:
    case CliAction::Import:
    case CliAction::Export:
      break;
  }
  const std::string programFolder = ProgramFolder();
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
  const EqualizerState state = SelectedPresetState(request.preset, presetFile);
  if (request.action == CliAction::Response) return RunResponse(request, state);
  if (request.action == CliAction::Export) {
    return ExportSettingsOf(request, state, std::cout, std::cerr);
  }

  WatchForInterrupts();
  ProgressLine progress(STDERR_FILENO);
  return RenderSources(request, state, programFolder, std::cout, progress);
}

}  // namespace

int RefuseWithUsage(const std::string& reason) {
  std::cerr << "veltrano-eq: " << reason << '\n' << kUsage << std::flush;
  return kRefused;
}

int CliMain(const std::vector<std::string>& arguments) {
  const CliParse parse = ParseCliArguments(arguments);
  if (!parse.request) return Refuse(parse.error);
  try {
    return Run(*parse.request);
  } catch (const std::exception& error) {
    std::cerr << "veltrano-eq: " << error.what() << std::endl;
    return 1;
  }
}

}  // namespace veq
