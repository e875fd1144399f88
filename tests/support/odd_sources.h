#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace veq::test {

// Sources that hold less sound than they say, or more than sound, made with the real ffmpeg.

// A WAV header that announces 16-bit stereo sound, and no frame of it.
void MakeHeaderOnlyWav(const std::filesystem::path& file);

// A WAV file whose header says 2 s of 16-bit PCM stereo and whose samples are the frames of
// 2 s of an MP3 at 320 kb/s: FFmpeg finds the MP3 stream only by reading 8 KB of the samples
// (seven frames in a row), and then reads it as MP3.
void MakeMp3DisguisedAsPcmWav(const std::filesystem::path& file);

// An MP3 of `seconds` of noise whose header (the encoder's frame count) announces all of them,
// cut after `kept` of its bytes, as a download that stopped: ffprobe reads the header's
// duration, and the decoder ends where the bytes do.
void MakeCutShortMp3(const std::filesystem::path& file, double seconds, double kept);

// A 2-second tone with a cover picture: the file's extension chooses the container (.mp3, .flac,
// .m4a), `picture` the picture's (a .jpg or .png made by MakePicture).
void MakeSourceWithPicture(const std::filesystem::path& file, const std::filesystem::path& picture);

// A small test picture; the extension chooses JPEG or PNG.
void MakePicture(const std::filesystem::path& file);

// A Matroska file with two audio streams: 2 s of a 440 Hz tone at 44.1 kHz, then 2 s of an
// 880 Hz tone at 48 kHz.
void MakeTwoAudioStreams(const std::filesystem::path& file);

// The seconds of sound a file decodes to: the samples of each channel of its first audio stream,
// at that stream's rate; -1 when it cannot be decoded.
double DecodedSeconds(const std::filesystem::path& file);

// One stream of a file as ffprobe lists it.
struct StreamInfo {
  std::string type;   // "audio", "video"
  std::string codec;  // "aac", "mjpeg"
  bool attachedPicture = false;

  bool operator==(const StreamInfo&) const = default;
};
std::vector<StreamInfo> ProbeStreams(const std::filesystem::path& file);

// The bytes of a file's first video stream (its cover picture) as it holds them.
std::string PictureBytes(const std::filesystem::path& file);

}  // namespace veq::test
