#include "jobs/ffmpeg_libraries.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>

namespace veq {

namespace {

// The listener of this thread's FFmpeg messages, if any.
thread_local FfmpegLogListener* listener = nullptr;

// Takes the place of FFmpeg's own logging, which prints to standard error.
void Log(void*, int, const char* format, va_list arguments) {
  if (listener == nullptr) return;
  char message[1024];
  const int length = std::vsnprintf(message, sizeof message, format, arguments);
  if (length < 0) return;
  listener->Hear(std::string_view(message, std::min<std::size_t>(length, sizeof message - 1)));
}

// A library by the name its package installs for this major version: "libavutil.so.57".
void* OpenLibrary(const char* name, int major) {
  const std::string file = std::string(name) + ".so." + std::to_string(major);
  return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

template <typename Function>
bool Find(void* library, const char* symbol, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, symbol));
  return function != nullptr;
}

std::optional<FfmpegFunctions> Load() {
  // Once loaded they stay: FFmpeg's libraries are not made to be unloaded.
  void* util = OpenLibrary("libavutil", LIBAVUTIL_VERSION_MAJOR);
  void* codec = OpenLibrary("libavcodec", LIBAVCODEC_VERSION_MAJOR);
  void* format = OpenLibrary("libavformat", LIBAVFORMAT_VERSION_MAJOR);
  if (util == nullptr || codec == nullptr || format == nullptr) return std::nullopt;
  FfmpegFunctions av{};
  decltype(&av_log_set_level) setLogLevel = nullptr;
  decltype(&av_log_set_callback) setLogCallback = nullptr;
  if (!Find(format, "avformat_open_input", av.openInput) ||
      !Find(format, "av_find_input_format", av.findInputFormat) ||
      !Find(format, "avio_open", av.openFile) || !Find(format, "avio_closep", av.closeFile) ||
      !Find(format, "av_probe_input_buffer2", av.probeFormat) ||
      !Find(format, "avformat_find_stream_info", av.findStreamInfo) ||
      !Find(format, "avformat_close_input", av.closeInput) ||
      !Find(codec, "avcodec_get_name", av.codecName) ||
      !Find(codec, "av_get_bits_per_sample", av.bitsPerCodedSample) ||
      !Find(util, "av_channel_layout_describe", av.describeLayout) ||
      !Find(util, "av_get_sample_fmt_name", av.sampleFormatName) ||
      !Find(util, "av_get_bytes_per_sample", av.bytesPerSample) ||
      !Find(util, "av_dict_set", av.setOption) || !Find(util, "av_dict_free", av.freeOptions) ||
      !Find(util, "av_log_set_level", setLogLevel) ||
      !Find(util, "av_log_set_callback", setLogCallback)) {
    return std::nullopt;
  }
  // What FFmpeg would log goes to the program's standard error, in the middle of its own lines:
  // the probe says what it found through its result alone, and hears the messages it needs.
  setLogLevel(AV_LOG_QUIET);
  setLogCallback(Log);
  return av;
}

}  // namespace

const FfmpegFunctions* FfmpegLibraries() {
  // Loaded by the first thread that gets here, while the others wait for it.
  static const std::optional<FfmpegFunctions> functions = Load();
  return functions ? &*functions : nullptr;
}

FfmpegLogListener::FfmpegLogListener(Listen listen) : listen_(std::move(listen)), outer_(listener) {
  listener = this;
}

FfmpegLogListener::~FfmpegLogListener() {
  listener = outer_;
}

}  // namespace veq
