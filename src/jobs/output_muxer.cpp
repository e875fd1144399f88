#include "jobs/output_muxer.h"

#include <array>
#include <string_view>
#include <utility>

#include "jobs/name_extension.h"

namespace veq {

namespace {

// The extensions of FFmpeg 5.1's muxers that take audio, each with the muxer ffmpeg picks
// for it by name (the first of those that list it: "m4a" is ipod's, "vob" svcd's, "mka" goes
// to matroska).
constexpr std::array<std::pair<std::string_view, std::string_view>, 103> kMuxers = {{
    {"302", "daud"},       {"3g2", "3g2"},      {"3gp", "3gp"},      {"aac", "adts"},
    {"ac3", "ac3"},        {"adts", "adts"},    {"adx", "adx"},      {"afc", "aiff"},
    {"aif", "aiff"},       {"aifc", "aiff"},    {"aiff", "aiff"},    {"al", "alaw"},
    {"amr", "amr"},        {"amv", "amv"},      {"apm", "apm"},      {"aptx", "aptx"},
    {"aptxhd", "aptx_hd"}, {"asf", "asf"},      {"ast", "ast"},      {"au", "au"},
    {"aud", "wsaud"},      {"avi", "avi"},      {"bit", "bit"},      {"c2", "codec2"},
    {"caf", "caf"},        {"cpk", "film_cpk"}, {"cvg", "argo_cvg"}, {"dfpwm", "dfpwm"},
    {"dts", "dts"},        {"dv", "dv"},        {"dvd", "dvd"},      {"eac3", "eac3"},
    {"f4v", "f4v"},        {"flac", "flac"},    {"flv", "flv"},      {"g722", "g722"},
    {"gsm", "gsm"},        {"gxf", "gxf"},      {"ircam", "ircam"},  {"isma", "ismv"},
    {"ismv", "ismv"},      {"latm", "latm"},    {"lbc", "ilbc"},     {"loas", "latm"},
    {"m2a", "mp2"},        {"m2t", "mpegts"},   {"m2ts", "mpegts"},  {"m4a", "ipod"},
    {"m4b", "ipod"},       {"m4v", "ipod"},     {"mka", "matroska"}, {"mkv", "matroska"},
    {"mlp", "mlp"},        {"mmf", "mmf"},      {"mov", "mov"},      {"mp2", "mp2"},
    {"mp3", "mp3"},        {"mp4", "mp4"},      {"mpa", "mp2"},      {"mpeg", "mpeg"},
    {"mpg", "mpeg"},       {"msbc", "sbc"},     {"mts", "mpegts"},   {"mxf", "mxf"},
    {"nut", "nut"},        {"oga", "oga"},      {"ogg", "ogg"},      {"ogv", "ogv"},
    {"oma", "oma"},        {"opus", "opus"},    {"pcm", "alp"},      {"psp", "psp"},
    {"ra", "rm"},          {"rco", "g723_1"},   {"rm", "rm"},        {"roq", "roq"},
    {"rso", "rso"},        {"sb", "s8"},        {"sbc", "sbc"},      {"sf", "ircam"},
    {"sox", "sox"},        {"spdif", "spdif"},  {"spx", "spx"},      {"sw", "s16le"},
    {"swf", "swf"},        {"tco", "g723_1"},   {"thd", "truehd"},   {"ts", "mpegts"},
    {"tta", "tta"},        {"tun", "alp"},      {"ub", "u8"},        {"ul", "mulaw"},
    {"uw", "u16le"},       {"vag", "kvag"},     {"vob", "svcd"},     {"voc", "voc"},
    {"w64", "w64"},        {"wav", "wav"},      {"webm", "webm"},    {"wma", "asf"},
    {"wmv", "asf"},        {"wtv", "wtv"},      {"wv", "wv"},
}};

}  // namespace

std::string MuxerForName(const std::string& path) {
  const std::string extension = NameExtension(path);
  for (const auto& [name, muxer] : kMuxers) {
    if (name == extension) return std::string(muxer);
  }
  return {};
}

std::vector<std::string> MuxerOptions(const std::string& path) {
  const std::string muxer = MuxerForName(path);
  if (muxer.empty()) return {};
  std::vector<std::string> options = {"-f", muxer};
  const std::string extension = NameExtension(path);
  if (extension == "m2ts") options.insert(options.end(), {"-mpegts_m2ts_mode", "1"});
  if (extension == "pcm") options.insert(options.end(), {"-type", "pcm"});
  return options;
}

}  // namespace veq
