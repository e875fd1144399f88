#include "support/odd_sources.h"

#include <cstdint>
#include <sstream>
#include <stdexcept>

#include "support/audio_tools.h"
#include "support/temp_dir.h"

namespace veq::test {

namespace {

void Ffmpeg(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"ffmpeg", "-hide_banner", "-nostdin", "-y"});
  const ToolResult made = RunTool(arguments);
  if (made.exit_code != 0)
    throw std::runtime_error("ffmpeg could not make a source: " + made.output);
}

}  // namespace

void MakeHeaderOnlyWav(const std::filesystem::path& file) {
  Ffmpeg({"-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo", "-t", "0", "-c:a", "pcm_s16le",
          file.string()});
}

void MakeMp3DisguisedAsPcmWav(const std::filesystem::path& file) {
  const std::filesystem::path frames = file.string() + ".mp3";
  Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-ac", "2", "-c:a", "libmp3lame",
          "-b:a", "320k", "-write_xing", "0", "-id3v2_version", "0", "-f", "mp3", frames.string()});
  const std::string data = ReadFileBytes(frames);
  std::filesystem::remove(frames);
  const auto little = [](std::uint32_t value, int bytes) {
    std::string text;
    for (int i = 0; i < bytes; ++i) text += static_cast<char>((value >> (8 * i)) & 0xff);
    return text;
  };
  const auto size = static_cast<std::uint32_t>(data.size());
  // RIFF, then the format chunk: PCM, 2 channels, 44100 Hz, 176400 bytes/s, blocks of 4, 16 bits.
  WriteFileBytes(file, "RIFF" + little(36 + size, 4) + "WAVEfmt " + little(16, 4) + little(1, 2) +
                           little(2, 2) + little(44100, 4) + little(176400, 4) + little(4, 2) +
                           little(16, 2) + "data" + little(size, 4) + data);
}

void MakeCutShortMp3(const std::filesystem::path& file, double seconds, double kept) {
  Ffmpeg({"-f", "lavfi", "-i", "anoisesrc=amplitude=0.25:r=44100", "-ac", "2", "-t",
          std::to_string(seconds), file.string()});
  const std::string whole = ReadFileBytes(file);
  WriteFileBytes(file, whole.substr(0, static_cast<std::size_t>(whole.size() * kept)));
}

void MakePicture(const std::filesystem::path& file) {
  Ffmpeg({"-f", "lavfi", "-i", "testsrc=s=96x96", "-frames:v", "1", file.string()});
}

void MakeSourceWithPicture(const std::filesystem::path& file,
                           const std::filesystem::path& picture) {
  Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:r=44100:d=2", "-i", picture.string(), "-map",
          "0", "-map", "1", "-c:v", "copy", "-disposition:v", "attached_pic", file.string()});
}

void MakeTwoAudioStreams(const std::filesystem::path& file) {
  Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:r=44100:d=2", "-f", "lavfi", "-i",
          "sine=frequency=880:r=48000:d=2", "-map", "0", "-map", "1", "-c:a", "flac",
          file.string()});
}

double DecodedSeconds(const std::filesystem::path& file) {
  const ToolResult count = RunTool(
      {"ffmpeg", "-hide_banner", "-nostdin", "-i", file.string(), "-map", "0:a:0", "-af",
       "astats=measure_perchannel=none:measure_overall=Number_of_samples", "-f", "null", "-"});
  const ToolResult rate =
      RunTool({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
               "stream=sample_rate", "-of", "csv=p=0", file.string()});
  const std::string key = "Number of samples: ";
  const std::size_t at = count.output.rfind(key);
  if (at == std::string::npos || rate.exit_code != 0) return -1;
  return std::stod(count.output.substr(at + key.size())) / std::stod(rate.output);
}

std::vector<StreamInfo> ProbeStreams(const std::filesystem::path& file) {
  const ToolResult probe = RunTool({"ffprobe", "-v", "error", "-show_entries",
                                    "stream=codec_type,codec_name:stream_disposition=attached_pic",
                                    "-of", "csv=p=0", file.string()});
  std::vector<StreamInfo> streams;
  std::istringstream lines(probe.output);
  // "mjpeg,video,1": the fields in ffprobe's order, the disposition last.
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    StreamInfo stream;
    std::string attached;
    std::getline(fields, stream.codec, ',');
    std::getline(fields, stream.type, ',');
    std::getline(fields, attached, ',');
    stream.attachedPicture = attached == "1";
    streams.push_back(stream);
  }
  return streams;
}

std::string PictureBytes(const std::filesystem::path& file) {
  const TempDir scratch;
  const std::filesystem::path picture = scratch / "picture";
  const ToolResult copied =
      RunTool({"ffmpeg", "-hide_banner", "-nostdin", "-v", "error", "-i", file.string(), "-map",
               "0:v:0", "-c", "copy", "-f", "image2", "-frames:v", "1", picture.string()});
  return copied.exit_code == 0 ? ReadFileBytes(picture) : std::string();
}

}  // namespace veq::test
