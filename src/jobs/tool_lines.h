#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/eq_chain.h"
#include "core/tool_item.h"

namespace veq {

// A tool line: the one text of the command line, and the items the child is started
// with. A file name is always one item, whatever characters it holds.
struct ToolLine {
  std::string text;
  std::vector<std::string> items;
};

// The folder a tool is run from: the program folder when the tool is there, else the
// first folder on PATH that has it, else the program folder again (the start then
// fails, as for any missing tool).
std::string ToolFolder(const std::string& programFolder, const std::string& tool);

// The master gain as the "volume=" filter takes it: "1", "1.2", "0.4", "-0.6".
std::string MasterGainText(double masterGain);

// ffprobe -hide_banner [-f <input format>] -stats -i <source>
// The input format names the demuxer for a source whose format only its name tells
// (SourceFile::InputFormat); empty, the tool finds the format in the source.
ToolLine ProbeLine(const std::string& programFolder, const std::string& source,
                   const std::string& inputFormat = {});

// The preview and the render take the chain's filters as the tool item gives them at
// `sampleRate` (the source's rate as JudgedSampleRate judges it): without the filters that
// would poison the whole output there.

// What a preview may add to its line: filters in front of the volume filter (those of live
// changes, `leadingFilterCount` of them), a position to start at, in seconds ("12.34"), the
// source's channel layout as its probe shows it ("stereo", or "2 channels" for a stream
// without a layout, which then gets the usual one named: see ChannelLayoutFilter) and the
// options of the player's window.
struct PreviewExtras {
  std::string leadingFilters;
  int leadingFilterCount = 0;
  std::string start;
  std::string channelLayout;
  std::vector<std::string> windowOptions;
};

// A preview's -af item in its parts: the filters in front of the volume filter (the live
// changes' filters, then the layout the source lacks), how many they are, and the tool item.
// The tools name each filter after its place in the whole item.
struct PreviewItem {
  std::string leadingFilters;
  int leadingFilterCount = 0;
  ToolItem tool;
};

PreviewItem MakePreviewItem(const ToolItem& tool, const PreviewExtras& extras);
// "[<leading filters>,]volume=<gain>[,<filters>]".
std::string PreviewItemText(const PreviewItem& item);

// ffplay [<window options>] -filter_threads 1 [-ss <start>] -i <source>
//        -af "[<leading filters>,][aformat=channel_layouts=<layout>,]volume=<gain>",<filters>
// One filter thread, as for the render: ffplay would otherwise hand every frame from thread
// to thread through the 33 filters, for the same sound.
ToolLine PreviewLine(const std::string& programFolder, const std::string& source,
                     const ToolItem& tool, const PreviewExtras& extras = {});

// The -af item of that line.
std::string PreviewFilterItem(const ToolItem& tool, const PreviewExtras& extras);

// ffmpeg -y [-f <input format>] -i <source> -af "volume=<gain>",<EqString>,<peak measurement>
//        -filter_threads 1 <options> <output>
// The filters are those of the built chain that the tools are given at `sampleRate`
// (ToolFilters), none while nothing is built. The output options (OutputFormatOptions) are items
// of their own, before the output item; the input format is the probe line's.
ToolLine RenderLine(const std::string& programFolder, const std::string& source, double masterGain,
                    const std::optional<EqChain>& chain, int sampleRate,
                    const std::vector<std::string>& outputOptions, const std::string& output,
                    const std::string& inputFormat = {});

}  // namespace veq
