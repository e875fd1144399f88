#pragma once

#include <optional>
#include <string>

#include "jobs/probe_reader.h"
#include "jobs/source_file.h"
#include "jobs/staged_output.h"

namespace veq {

// Why a source is not rendered into an output. The window and the command line say each in
// their own words: the window's "Not saved: ..." and "Render Failed: ..." speak of the one file
// the user chose, the command line's "failed: SOURCE: ..." names the output among many.
enum class RenderRefusal {
  kSourceMissing,      // the name given leads nowhere
  kSourceGone,         // nothing has the source's name any more
  kSourceFolder,       // the source is a folder
  kSourceNotAFile,     // the source is a pipe, a device, a socket
  kSourceUnreadable,   // the source may not be read (detail: the system's words)
  kNoAudio,            // an empty source, or a render that counted no sample
  kNoAudioStream,      // the probe listed no audio stream
  kOutputIsSource,     // the output names a source
  kNoExtension,        // no extension tells ffmpeg the output's format
  kOutputNotAFile,     // the output's name holds a folder, a device, a pipe
  kOutputReadOnly,     // the output's name holds a read-only file
  kOutputNameTooLong,  // the folder's file system cannot hold the name
  kCannotWrite,        // the folder allows no staged file (detail: the system's words)
  kNotStarted,         // ffmpeg could not be started (detail: why, when more than a missing file)
  kOutputTaken,        // another file took the output's name during the render
  kNotStored,          // the finished render could not take its name (detail: why)
};

enum class RefusalWording { kWindow, kCommandLine };

// What a refusal's words name: the output as the user knows it, the folder it goes in, the
// program that could not start, and the system's own words.
struct RefusalNames {
  std::string output;
  std::string folder;
  std::string program;
  std::string detail;
};

std::string RefusalText(RenderRefusal refusal, RefusalWording wording,
                        const RefusalNames& names = {});

RenderRefusal RefusalFor(SourceFile::Problem problem);
RenderRefusal RefusalFor(StagedOutput::Refusal refusal);

// Opens the source as the render reads it: nothing, and why in `refusal` (with the system's
// words in `detail`), when it cannot be read or holds nothing at all.
std::optional<SourceFile> OpenSourceToRender(const std::string& path, RenderRefusal& refusal,
                                             std::string& detail);

// A probe that ran to its end and listed no audio stream: a picture, a video, a text.
bool ProbedNoAudioStream(const ProbeFacts& probe);

}  // namespace veq
