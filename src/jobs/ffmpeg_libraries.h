#pragma once

#include <functional>
#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/samplefmt.h>
}

namespace veq {

// The functions of FFmpeg's libraries (libavformat, libavcodec, libavutil) that the in-process
// probe and the choice of a source's input format call, with the types of the headers the
// program is built with.
struct FfmpegFunctions {
  decltype(&avformat_open_input) openInput;
  decltype(&av_find_input_format) findInputFormat;
  decltype(&avio_open) openFile;
  decltype(&avio_closep) closeFile;
  decltype(&av_probe_input_buffer2) probeFormat;
  decltype(&avformat_find_stream_info) findStreamInfo;
  decltype(&avformat_close_input) closeInput;
  decltype(&avcodec_get_name) codecName;
  decltype(&av_get_bits_per_sample) bitsPerCodedSample;
  decltype(&av_channel_layout_describe) describeLayout;
  decltype(&av_get_sample_fmt_name) sampleFormatName;
  decltype(&av_get_bytes_per_sample) bytesPerSample;
  decltype(&av_dict_set) setOption;
  decltype(&av_dict_free) freeOptions;
};

// FFmpeg's libraries of the major versions the headers name (libavformat.so.59 for FFmpeg 5.1),
// loaded at the first call, once for the whole process and for good, with their log messages
// silenced (FfmpegLogListener hears them); nothing when one of them cannot be loaded or lacks a
// function. The libraries are
// loaded only here and not when the program starts: together with what they link they are over a
// hundred shared libraries, which would add tens of milliseconds to every start of the window.
// Safe to call from several threads at once.
const FfmpegFunctions* FfmpegLibraries();

// While one lives, the messages FFmpeg logs on the thread that made it go to its function, each
// as the text it would have printed ("Estimating duration from bitrate, this may be
// inaccurate\n"); none are printed anywhere.
class FfmpegLogListener {
 public:
  using Listen = std::function<void(std::string_view message)>;
  explicit FfmpegLogListener(Listen listen);
  ~FfmpegLogListener();
  FfmpegLogListener(const FfmpegLogListener&) = delete;
  FfmpegLogListener& operator=(const FfmpegLogListener&) = delete;
  void Hear(std::string_view message) const { listen_(message); }

 private:
  Listen listen_;
  FfmpegLogListener* outer_;
};

}  // namespace veq
