#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings_export.h"

namespace veq {

enum class CliAction { Help, Version, Response, Render, Import, Export };

// One command-line request, as the arguments ask for it.
struct CliRequest {
  CliAction action = CliAction::Help;
  int preset = 0;                    // 1 to 6: the preset read, or for Import the one saved;
                                     // 0 for a Render with the fit of targetFile
  int sampleRate = 44100;            // Response, Import, Export: the rate the chain runs at;
                                     // Render of a fit: the rate the fit runs at
  std::vector<std::string> sources;  // Render: in the order given
  std::string outFolder;             // Render: as given
  std::string extension;             // Render: without its dot; empty keeps each source's
  bool overwrite = false;            // Render, Export: replace outputs that exist
  int jobs = 0;                      // Render: sources rendered at once; 0 for the processor count
  bool failOnClip = false;           // Render: a clipped output makes the exit status 1
  bool skipExisting = false;         // Render: an output that exists is a finished one
  bool json = false;                 // Render: one JSON object per source for its result
  std::string targetFile;            // Import, and Render without a preset: the curve to fit
  ExportFormat format = ExportFormat::Apo;  // Export
  std::string outFile;                      // Export: as given; empty for standard output
};

// The request, or the reason the arguments are refused ("unknown option '--x'").
struct CliParse {
  std::optional<CliRequest> request;
  std::string error;
};

inline constexpr int kLowestRate = 1000;
inline constexpr int kHighestRate = 1000000;
inline constexpr int kMostJobs = 1024;

// Whether the program's first argument asks for the command line instead of the window:
// -h/--help, -v/--version, --response, --render, --import or --export.
bool IsCliOption(std::string_view firstArgument);

// Reads the arguments after the program name; the first one is a CLI option. -h/--help and
// -v/--version win wherever they stand before "--". After "--" every argument is a source.
CliParse ParseCliArguments(const std::vector<std::string>& arguments);

}  // namespace veq
