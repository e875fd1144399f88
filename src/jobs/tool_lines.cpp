#include "jobs/tool_lines.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "core/number_text.h"
#include "jobs/channel_layout.h"
#include "jobs/output_peak.h"

namespace veq {

namespace {

bool IsExecutableFile(const std::string& path) {
  return access(path.c_str(), X_OK) == 0;
}

// An EQ string that was never built is empty; a comma with nothing after it would be
// an empty filter, which the tools reject, so the volume piece then stands alone.
std::string FilterItem(double masterGain, const std::string& eqString,
                       const std::string& leadingFilters = "") {
  std::string item = leadingFilters.empty() ? "" : leadingFilters + ",";
  item += "volume=" + MasterGainText(masterGain);
  if (!eqString.empty()) item += "," + eqString;
  return item;
}

// The text keeps the double quotes around the volume piece (and the filters put in front
// of it); the filter item is that piece without them, joined to the EQ string.
std::string QuotedFilterText(double masterGain, const std::string& eqString,
                             const std::string& leadingFilters = "") {
  std::string text = "\"";
  if (!leadingFilters.empty()) text += leadingFilters + ",";
  text += "volume=" + MasterGainText(masterGain) + "\"";
  if (!eqString.empty()) text += "," + eqString;
  return text;
}

// What goes in front of the preview's volume filter: the live filters, then the layout
// the source lacks, so that the band filters filter every channel.
std::string PreviewLeadingFilters(const PreviewExtras& extras) {
  const std::string layout = ChannelLayoutFilter(extras.channelLayout);
  if (extras.leadingFilters.empty() || layout.empty()) return extras.leadingFilters + layout;
  return extras.leadingFilters + "," + layout;
}

void AddIfPresent(std::vector<std::string>& items, const std::string& item) {
  // An empty path stands for "no item", as it does on the text line.
  if (!item.empty()) items.push_back(item);
}

// "-f <format> " for the text and the two items, in front of "-i"; nothing without a format.
std::string AddInputFormat(std::vector<std::string>& items, const std::string& inputFormat) {
  if (inputFormat.empty()) return {};
  items.insert(items.end(), {"-f", inputFormat});
  return "-f " + inputFormat + " ";
}

}  // namespace

std::string ToolFolder(const std::string& programFolder, const std::string& tool) {
  if (IsExecutableFile(programFolder + "/" + tool)) return programFolder;
  const char* path = std::getenv("PATH");
  if (path != nullptr) {
    std::string_view rest(path);
    while (!rest.empty()) {
      const size_t colon = rest.find(':');
      std::string folder(rest.substr(0, colon));
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      // Only absolute folders: an empty or relative PATH entry would depend on the
      // current folder.
      if (folder.empty() || folder.front() != '/') continue;
      if (IsExecutableFile(folder + "/" + tool)) return folder;
    }
  }
  return programFolder;
}

std::string MasterGainText(double masterGain) {
  return ShortestDecimal(masterGain);
}

ToolLine ProbeLine(const std::string& programFolder, const std::string& source,
                   const std::string& inputFormat) {
  const std::string folder = ToolFolder(programFolder, "ffprobe");
  ToolLine line;
  // ffprobe's -stats takes the item after it (the "-i"), so the format goes in front of it.
  line.items = {folder + "/ffprobe", "-hide_banner"};
  line.text = folder + "/ffprobe -hide_banner " + AddInputFormat(line.items, inputFormat) +
              "-stats -i " + source;
  line.items.insert(line.items.end(), {"-stats", "-i"});
  AddIfPresent(line.items, source);
  return line;
}

PreviewItem MakePreviewItem(const ToolItem& tool, const PreviewExtras& extras) {
  const bool layout = !ChannelLayoutFilter(extras.channelLayout).empty();
  return {PreviewLeadingFilters(extras), extras.leadingFilterCount + (layout ? 1 : 0), tool};
}

std::string PreviewItemText(const PreviewItem& item) {
  return FilterItem(item.tool.masterGain, FiltersText(item.tool.filters), item.leadingFilters);
}

ToolLine PreviewLine(const std::string& programFolder, const std::string& source,
                     const ToolItem& tool, const PreviewExtras& extras) {
  const std::string chain = FiltersText(tool.filters);
  const std::string leading = PreviewLeadingFilters(extras);
  const std::string folder = ToolFolder(programFolder, "ffplay");
  ToolLine line;
  line.text = folder + "/ffplay ";
  line.items = {folder + "/ffplay"};
  for (const std::string& option : extras.windowOptions) {
    // The text only shows the line: an option with blanks (the title) in double quotes.
    line.text += option.find(' ') == std::string::npos ? option + " " : "\"" + option + "\" ";
    line.items.push_back(option);
  }
  line.text += "-filter_threads 1 ";
  line.items.push_back("-filter_threads");
  line.items.push_back("1");
  if (!extras.start.empty()) {
    line.text += "-ss " + extras.start + " ";
    line.items.push_back("-ss");
    line.items.push_back(extras.start);
  }
  line.text += "-i " + source + " -af " + QuotedFilterText(tool.masterGain, chain, leading);
  line.items.push_back("-i");
  AddIfPresent(line.items, source);
  line.items.push_back("-af");
  line.items.push_back(FilterItem(tool.masterGain, chain, leading));
  return line;
}

std::string PreviewFilterItem(const ToolItem& tool, const PreviewExtras& extras) {
  return PreviewItemText(MakePreviewItem(tool, extras));
}

ToolLine RenderLine(const std::string& programFolder, const std::string& source, double masterGain,
                    const std::optional<EqChain>& builtChain, int sampleRate,
                    const std::vector<std::string>& outputOptions, const std::string& output,
                    const std::string& inputFormat) {
  const std::string chain = FiltersText(MakeToolItem(builtChain, masterGain, sampleRate).filters);
  const std::string folder = ToolFolder(programFolder, "ffmpeg");
  ToolLine line;
  // The peak measurement follows the EQ string, which stays as it is. The filter graph runs on
  // one thread: ffmpeg would otherwise split every band filter's channels between threads,
  // whose hand-over on every frame of 33 filters costs ten times the filtering (the audio is
  // the same).
  const std::string peak(kOutputPeakFilter);
  std::vector<std::string> options = {"-filter_threads", "1"};
  options.insert(options.end(), outputOptions.begin(), outputOptions.end());
  line.items = {folder + "/ffmpeg", "-y"};
  line.text = folder + "/ffmpeg -y " + AddInputFormat(line.items, inputFormat) + "-i " + source +
              " -af " + QuotedFilterText(masterGain, chain) + "," + peak;
  for (const std::string& option : options) line.text += " " + option;
  line.text += " " + output;
  line.items.push_back("-i");
  AddIfPresent(line.items, source);
  line.items.push_back("-af");
  line.items.push_back(FilterItem(masterGain, chain) + "," + peak);
  line.items.insert(line.items.end(), options.begin(), options.end());
  AddIfPresent(line.items, output);
  return line;
}

}  // namespace veq
