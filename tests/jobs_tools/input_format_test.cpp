// The tools read sources through a descriptor (/proc/self/fd/N), whose name has no extension.
// Every format this FFmpeg's demuxers claim by an extension, and can write, must be probed and
// rendered through the opened source as the tools probe and render the file by its name: the
// same facts from ffprobe and from the in-process probe, and the same output, byte for byte.
// Headerless raw audio (".sw", ".ul", ".gsm", ...) is only found that way with "-f".
#include "jobs/input_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "jobs/dos_outputs.h"
#include "jobs/in_process_probe.h"
#include "jobs/probe_reader.h"
#include "jobs/source_file.h"
#include "jobs/tool_lines.h"
#include "support/audio_tools.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

void OnThreads(std::size_t count, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  const unsigned size = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
  for (unsigned t = 0; t < size; ++t) {
    threads.emplace_back([&] {
      for (std::size_t i; (i = next++) < count;) work(i);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

// Every extension this FFmpeg's demuxers list as theirs.
std::set<std::string> DemuxerExtensions() {
  const std::string listing = test::RunTool({"ffmpeg", "-hide_banner", "-demuxers"}).output;
  static const std::regex demuxerLine(R"(^ +D\.? +([^ ]+) )");
  std::vector<std::string> demuxers;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::smatch demuxer;
    if (std::regex_search(line, demuxer, demuxerLine)) demuxers.push_back(demuxer[1].str());
  }
  std::vector<std::string> helps(demuxers.size());
  OnThreads(demuxers.size(), [&](std::size_t i) {
    helps[i] = test::RunTool({"ffprobe", "-hide_banner", "-h", "demuxer=" + demuxers[i]}).output;
  });
  std::set<std::string> extensions;
  static const std::regex extensionLine(R"(Common extensions: ([^.]+)\.)");
  for (const std::string& help : helps) {
    std::smatch listed;
    if (!std::regex_search(help, listed, extensionLine)) continue;
    std::istringstream names(listed[1].str());
    for (std::string name; std::getline(names, name, ',');) {
      name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
      if (!name.empty()) extensions.insert(name);
    }
  }
  return extensions;
}

// A short tone written into `file` by ffmpeg, with its name choosing the format unless
// `format` names it. Tried at the rates and channel counts the formats take; false when none.
bool WriteTone(const fs::path& file, const std::vector<std::string>& format = {}) {
  const std::vector<std::vector<std::string>> shapes = {{"-ar", "44100", "-ac", "2"},
                                                        {"-ar", "8000", "-ac", "1"},
                                                        {"-ar", "16000", "-ac", "1"},
                                                        {"-ar", "48000", "-ac", "2"},
                                                        {"-ar", "96000", "-ac", "6"}};
  for (const std::vector<std::string>& shape : shapes) {
    std::vector<std::string> items = {
        "ffmpeg",  "-hide_banner", "-nostdin", "-y",
        "-f",      "lavfi",        "-i",       "sine=frequency=440:duration=0.5",
        "-fflags", "+bitexact",    "-flags",   "+bitexact"};
    items.insert(items.end(), shape.begin(), shape.end());
    items.insert(items.end(), format.begin(), format.end());
    items.push_back(file.string());
    if (test::RunTool(items).exit_code == 0 && fs::exists(file) && fs::file_size(file) > 0) {
      return true;
    }
    std::error_code ec;
    fs::remove(file, ec);
  }
  return false;
}

// A source of the sweep and how to make it.
struct Source {
  std::string name;
  std::function<bool(const fs::path&)> make;
  std::string inputFormat;  // what the program must tell the tools; "" for nothing
};

struct Outcome {
  ProbeFacts facts;
  std::optional<ProbeFacts> inProcess;
  std::string inputFormat;
  bool rendered = false;
  std::string bytes;
};

// The sample rate a render of these facts runs at, as the program takes it.
int RateOf(const ProbeFacts& facts) {
  return facts.audioStreams.empty() ? 0 : facts.audioStreams.front().sampleRate;
}

bool Render(const ToolLine& line, const std::vector<int>& inherited, const fs::path& output) {
  DOSOutputs runner;
  runner.CommandLine(line.text, line.items, inherited);
  runner.ExecuteCommand();
  return runner.ExitStatus() == 0 && fs::exists(output);
}

// The tools run directly on the file's name.
Outcome ByName(const fs::path& source, const fs::path& output) {
  Outcome outcome;
  outcome.facts = ReadProbe(test::RunTool(ProbeLine("/nonexistent", source.string()).items).output);
  const ToolLine line =
      RenderLine("/nonexistent", source.string(), 0.8, std::nullopt, RateOf(outcome.facts),
                 {"-fflags", "+bitexact"}, output.string());
  outcome.rendered = Render(line, {}, output);
  if (outcome.rendered) outcome.bytes = test::ReadFileBytes(output);
  return outcome;
}

// As the program runs the tools: on the opened source, through its descriptor.
Outcome ThroughDescriptor(const fs::path& source, const fs::path& output) {
  Outcome outcome;
  SourceFile::Refusal refusal;
  const std::optional<SourceFile> opened = SourceFile::Open(source.string(), refusal);
  if (!opened) return outcome;
  outcome.inputFormat = opened->InputFormat();
  DOSOutputs probe;
  const ToolLine probeLine = ProbeLine("/nonexistent", opened->ToolPath(), opened->InputFormat());
  probe.CommandLine(probeLine.text, probeLine.items, {opened->Descriptor()});
  outcome.facts = ReadProbe(probe.ExecuteCommand());
  outcome.inProcess = ProbeInProcess(opened->ToolPath(), opened->InputFormat());
  const ToolLine line =
      RenderLine("/nonexistent", opened->ToolPath(), 0.8, std::nullopt, RateOf(outcome.facts),
                 {"-fflags", "+bitexact"}, output.string(), opened->InputFormat());
  outcome.rendered = Render(line, {opened->Descriptor()}, output);
  if (outcome.rendered) outcome.bytes = test::ReadFileBytes(output);
  return outcome;
}

void ExpectSameFacts(const ProbeFacts& found, const ProbeFacts& byName, const char* how) {
  SCOPED_TRACE(how);
  EXPECT_EQ(found.duration, byName.duration);
  EXPECT_EQ(found.durationSeconds, byName.durationSeconds);
  EXPECT_EQ(found.durationEstimated, byName.durationEstimated);
  EXPECT_EQ(found.bitRateKbps, byName.bitRateKbps);
  EXPECT_EQ(found.audioStreams, byName.audioStreams);
  EXPECT_EQ(found.pictures, byName.pictures);
}

TEST(InputFormatTest, EverySourceIsReadThroughItsDescriptorAsByItsName) {
  test::TempDir dir;
  std::vector<Source> sources;
  for (const std::string& extension : DemuxerExtensions()) {
    sources.push_back(
        {"tone." + extension, [](const fs::path& file) { return WriteTone(file); }, ""});
  }
  const auto writtenAs = [](std::vector<std::string> format) {
    return [format](const fs::path& file) { return WriteTone(file, format); };
  };
  // Extensions that no muxer claims, written in the demuxer's format; and files whose content
  // names their format, under the name of a headerless one.
  sources.push_back({"raw.722", writtenAs({"-f", "g722"}), "g722"});
  sources.push_back({"raw.sln", writtenAs({"-f", "s16le"}), "sln"});
  sources.push_back({"raw.daud", writtenAs({"-f", "daud"}), "daud"});
  sources.push_back({"raw.g723_1", writtenAs({"-f", "g723_1"}), "g723_1"});
  sources.push_back({"wave.sw", writtenAs({"-f", "wav"}), "wav"});
  sources.push_back({"flac.ul", writtenAs({"-f", "flac"}), "flac"});
  // The formats the program must name for the tools, and what it names them.
  const std::map<std::string, std::string> named = {
      {"tone.302", "daud"},       {"tone.al", "alaw"},     {"tone.aptx", "aptx"},
      {"tone.aptxhd", "aptx_hd"}, {"tone.dfpwm", "dfpwm"}, {"tone.g722", "g722"},
      {"tone.gsm", "gsm"},        {"tone.msbc", "sbc"},    {"tone.rco", "g723_1"},
      {"tone.rso", "rso"},        {"tone.sb", "s8"},       {"tone.sbc", "sbc"},
      {"tone.sw", "s16le"},       {"tone.tco", "g723_1"},  {"tone.ub", "u8"},
      {"tone.ul", "mulaw"},       {"tone.uw", "u16le"},    {"tone.afc", "aiff"}};
  for (Source& source : sources) {
    if (const auto found = named.find(source.name); found != named.end()) {
      source.inputFormat = found->second;
    }
  }

  std::vector<bool> made(sources.size());
  std::vector<Outcome> byName(sources.size());
  std::vector<Outcome> through(sources.size());
  OnThreads(sources.size(), [&](std::size_t i) {
    const fs::path file = dir / sources[i].name;
    made[i] = sources[i].make(file);
    if (!made[i]) return;
    byName[i] = ByName(file, dir / ("by name " + sources[i].name + ".wav"));
    through[i] = ThroughDescriptor(file, dir / ("through " + sources[i].name + ".wav"));
  });

  std::set<std::string> checked;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (!made[i]) continue;
    const std::string& name = sources[i].name;
    SCOPED_TRACE(name);
    checked.insert(name);
    EXPECT_EQ(through[i].inputFormat, sources[i].inputFormat);
    ExpectSameFacts(through[i].facts, byName[i].facts, "ffprobe");
    ASSERT_TRUE(through[i].inProcess.has_value());
    ExpectSameFacts(*through[i].inProcess, byName[i].facts, "in-process probe");
    EXPECT_EQ(through[i].rendered, byName[i].rendered);
    EXPECT_TRUE(through[i].bytes == byName[i].bytes) << "the same output, byte for byte";
  }
  // Every headerless format was written, read as sound and rendered (the sweep could not fail
  // for them otherwise); and the sweep reached the usual formats too.
  for (const auto& entry : named) {
    const std::string& name = entry.first;
    SCOPED_TRACE(name);
    ASSERT_EQ(checked.count(name), 1u) << "written";
    const auto source = std::find_if(sources.begin(), sources.end(),
                                     [&name](const Source& s) { return s.name == name; });
    const std::size_t i = static_cast<std::size_t>(source - sources.begin());
    EXPECT_FALSE(byName[i].facts.audioStreams.empty()) << "read as sound by its name";
    EXPECT_TRUE(byName[i].rendered);
  }
  EXPECT_GT(checked.size(), 45u);
}

TEST(InputFormatTest, OnlyTheExtensionOfTheWholeNameCountsInAnyCase) {
  test::TempDir dir;
  ASSERT_TRUE(WriteTone(dir / "x.sw"));
  const std::string bytes = test::ReadFileBytes(dir / "x.sw");
  struct Case {
    const char* name;
    const char* format;
  };
  const Case cases[] = {
      {"SONG.SW", "s16le"}, {"a.wav.ub", "u8"}, {"a.sw.wav", ""}, {"sw", ""}, {"a.xyz", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFileBytes(dir / c.name, bytes);
    SourceFile::Refusal refusal;
    const std::optional<SourceFile> opened = SourceFile::Open((dir / c.name).string(), refusal);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->InputFormat(), c.format);
  }
  fs::create_directory(dir / "raw.sw");
  test::WriteFileBytes(dir / "raw.sw" / "song", bytes);
  EXPECT_EQ(InputFormatForName((dir / "raw.sw" / "song").string(), -1), "")
      << "a folder's extension is no file's";
}

}  // namespace
}  // namespace veq
