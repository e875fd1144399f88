#include "jobs/render_refusal.h"

#include <array>

#include "jobs/short_path.h"

namespace veq {

namespace {

struct Wordings {
  RenderRefusal refusal;
  const char* window;
  const char* commandLine;
};

// "{output}", "{folder}", "{program}" and "{detail}" stand for the names of RefusalNames.
constexpr std::array kWordings{
    Wordings{RenderRefusal::kSourceMissing, "the source is no longer there", "no such file"},
    Wordings{RenderRefusal::kSourceGone, "the source is no longer there", "no longer there"},
    Wordings{RenderRefusal::kSourceFolder, "the source is not a regular file", "is a folder"},
    Wordings{RenderRefusal::kSourceNotAFile, "the source is not a regular file",
             "not a regular file"},
    Wordings{RenderRefusal::kSourceUnreadable, "the source cannot be read: {detail}", "{detail}"},
    Wordings{RenderRefusal::kNoAudio, "no audio", "no audio"},
    Wordings{RenderRefusal::kNoAudioStream, "no audio stream", "no audio stream"},
    Wordings{RenderRefusal::kOutputIsSource, "that file is the source",
             "{output} is a source file"},
    Wordings{RenderRefusal::kNoExtension, "the file name needs an extension, such as .wav",
             "no extension to choose the output's format by (use --ext)"},
    Wordings{RenderRefusal::kOutputNotAFile, "that is not a regular file",
             "{output} is not a regular file"},
    Wordings{RenderRefusal::kOutputReadOnly, "that file is read-only", "{output} is read-only"},
    Wordings{RenderRefusal::kOutputNameTooLong, "the file name is too long",
             "{output}: file name too long"},
    Wordings{RenderRefusal::kCannotWrite, "cannot write there: {detail}",
             "cannot write in {folder}: {detail}"},
    Wordings{RenderRefusal::kNotStarted, "ffmpeg could not be started.",
             "ffmpeg could not be started from {program}{detail}"},
    Wordings{RenderRefusal::kOutputTaken, "another file took the name meanwhile",
             "exists (use --overwrite)"},
    Wordings{RenderRefusal::kNotStored, "the file could not be stored: {detail}",
             "cannot store {output}: {detail}"},
};

std::string Fill(std::string_view pattern, const RefusalNames& names) {
  std::string text;
  while (!pattern.empty()) {
    const std::size_t open = pattern.find('{');
    const std::size_t close = pattern.find('}', open);
    if (open == std::string_view::npos || close == std::string_view::npos) break;
    text += pattern.substr(0, open);
    const std::string_view name = pattern.substr(open + 1, close - open - 1);
    if (name == "output") text += names.output;
    if (name == "folder") text += names.folder;
    if (name == "program") text += names.program;
    if (name == "detail") text += names.detail;
    pattern.remove_prefix(close + 1);
  }
  return text + std::string(pattern);
}

}  // namespace

std::string RefusalText(RenderRefusal refusal, RefusalWording wording, const RefusalNames& names) {
  for (const Wordings& entry : kWordings) {
    if (entry.refusal != refusal) continue;
    return Fill(wording == RefusalWording::kWindow ? entry.window : entry.commandLine, names);
  }
  return {};
}

RenderRefusal RefusalFor(SourceFile::Problem problem) {
  switch (problem) {
    case SourceFile::Problem::kGone:
      return RenderRefusal::kSourceGone;
    case SourceFile::Problem::kFolder:
      return RenderRefusal::kSourceFolder;
    case SourceFile::Problem::kNotAFile:
      return RenderRefusal::kSourceNotAFile;
    case SourceFile::Problem::kUnreadable:
      break;
  }
  return RenderRefusal::kSourceUnreadable;
}

RenderRefusal RefusalFor(StagedOutput::Refusal refusal) {
  switch (refusal) {
    case StagedOutput::Refusal::kNotAFile:
      return RenderRefusal::kOutputNotAFile;
    case StagedOutput::Refusal::kReadOnly:
      return RenderRefusal::kOutputReadOnly;
    case StagedOutput::Refusal::kNameTooLong:
      return RenderRefusal::kOutputNameTooLong;
    case StagedOutput::Refusal::kCannotCreate:
      break;
  }
  return RenderRefusal::kCannotWrite;
}

std::optional<SourceFile> OpenSourceToRender(const std::string& path, RenderRefusal& refusal,
                                             std::string& detail) {
  SourceFile::Refusal problem;
  std::optional<SourceFile> source = SourceFile::Open(path, problem);
  if (!source) {
    refusal = RefusalFor(problem.problem);
    detail = problem.reason;
    return std::nullopt;
  }
  // An empty file holds no sound, whatever its name says.
  if (IsEmptyFile(path)) {
    refusal = RenderRefusal::kNoAudio;
    return std::nullopt;
  }
  return source;
}

bool ProbedNoAudioStream(const ProbeFacts& probe) {
  return probe.ended && probe.audioStreams.empty();
}

}  // namespace veq
