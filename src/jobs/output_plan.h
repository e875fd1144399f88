#pragma once

#include <string>
#include <vector>

#include "jobs/probe_reader.h"

namespace veq {

// What a render writes into its output, and the options that say so:
// - the source's first audio stream and no other: a video, a subtitle or a second audio stream
//   is never encoded by accident (ffmpeg would by default also encode a cover picture as a video
//   stream, which an M4A cannot hold and an Ogg file turns into Theora video); a source with more
//   audio streams says how many were left ("1 of 2 audio streams rendered"), since the chain, the
//   filters left out at the source's rate, the peak and the progress are those of one stream;
// - the attached pictures (cover art, JPEG or PNG) copied as they are where the output's format
//   holds them (MP3, FLAC, M4A and MP4), and left out with a note everywhere else;
// - then what OutputFormatOptions keeps of the source's format.
struct OutputPlan {
  std::vector<std::string> options;  // "-map", "0:a:0", ["-map", "0:1", "-c:v", "copy"], ...
  std::vector<std::string> notes;    // "1 of 2 audio streams rendered", "cover picture left out"
};

// `probe` is what the source's probe read (nothing known: the first audio stream all the same);
// `outputPath` gives the output's extension (a staged name keeps it).
OutputPlan PlanOutput(const ProbeFacts& probe, const std::string& sourcePath,
                      const std::string& outputPath);

}  // namespace veq
