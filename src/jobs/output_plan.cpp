#include "jobs/output_plan.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "jobs/output_format.h"

namespace veq {

namespace {

// The output formats, by extension, that hold an attached picture beside the sound: ID3's
// picture frame, FLAC's picture block, the MP4 family's cover atom.
bool HoldsPictures(const std::string& extension) {
  static constexpr std::array<std::string_view, 4> kHolders = {"mp3", "flac", "m4a", "mp4"};
  return std::find(kHolders.begin(), kHolders.end(), extension) != kHolders.end();
}

// The picture codecs every one of them takes.
bool IsCommonPicture(const PictureStreamFacts& picture) {
  return picture.codec == "mjpeg" || picture.codec == "png";
}

}  // namespace

OutputPlan PlanOutput(const ProbeFacts& probe, const std::string& sourcePath,
                      const std::string& outputPath) {
  OutputPlan plan;
  plan.options = {"-map", "0:a:0"};
  if (const std::size_t count = probe.audioStreams.size(); count > 1) {
    plan.notes.push_back("1 of " + std::to_string(count) + " audio streams rendered");
  }

  const bool holder = HoldsPictures(LowerExtension(outputPath));
  std::size_t kept = 0;
  for (const PictureStreamFacts& picture : probe.pictures) {
    if (!holder || !IsCommonPicture(picture)) continue;
    plan.options.insert(plan.options.end(), {"-map", picture.stream});
    ++kept;
  }
  // A copy keeps the picture's bytes and its mark as an attached picture.
  if (kept > 0) plan.options.insert(plan.options.end(), {"-c:v", "copy"});
  if (const std::size_t left = probe.pictures.size() - kept; left == 1) {
    plan.notes.push_back("cover picture left out");
  } else if (left > 1) {
    plan.notes.push_back(std::to_string(left) + " cover pictures left out");
  }

  const std::vector<std::string> format =
      OutputFormatOptions(probe.audioStreams, probe.bitRateKbps, sourcePath, outputPath);
  plan.options.insert(plan.options.end(), format.begin(), format.end());
  return plan;
}

}  // namespace veq
