// What the real ffplay plays in a preview, heard through SDL's disk audio driver, for the
// kinds of file users open: the bands set before the preview are heard at the gain the
// curve shows, on every channel, and a band moved by a key press while it plays changes
// the sound by as much as the curve says. The same cases run in the accessibility
// session (tests/ui_desktop), with the AT-SPI registry and a client attached.
#include <QTest>
#include <cstdint>
#include <fstream>
#include <functional>

#include "app_fixture.h"
#include "core/response_model.h"
#include "support/audio_tools.h"
#include "support/heard_sound.h"
#include "support/process_census.h"
#include "support/state_eq_string.h"
#include "ui/app_state.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr double kSeconds = 4.5;
constexpr int k1k = 18;           // the band at 1 kHz
constexpr int k1250 = 19;         // its neighbour, which reaches 1 kHz too
constexpr double kPressAt = 1.3;  // where the band is moved, in the player's seconds
constexpr double kEndAt = 3.4;    // where the test ends the player
constexpr double kSettle = 0.6;   // the change is heard well within this

// One kind of source: a 1 kHz tone on every channel, written as the kind says.
struct Source {
  const char* name;
  const char* file;
  int channels;
  std::vector<std::string> encoding;  // ffmpeg's output options; empty: 16-bit WAV by hand
};

void Run(const std::vector<std::string>& argv) {
  const test::ToolResult result = test::RunTool(argv);
  ASSERT_EQ(result.exit_code, 0) << result.output;
}

// The tone on every channel, each a little quieter than the one before, so that a channel
// played in another's place or left alone shows.
std::string ToneOnEveryChannel(int channels) {
  std::string pan = "pan=" + std::to_string(channels) + "c";
  for (int c = 0; c < channels; ++c) {
    pan += "|c" + std::to_string(c) + "=" + std::to_string(1.0 - 0.08 * c) + "*c0";
  }
  return "sine=frequency=1000:sample_rate=" + std::to_string(kRate) + "," + pan;
}

// A plain 16-bit PCM WAV, as recorders and most tools write it: a channel count and no
// channel mask.
void WritePlainWav(const fs::path& file, const std::string& samples, int channels) {
  std::ofstream out(file, std::ios::binary);
  const auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + static_cast<std::uint32_t>(samples.size()));
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(static_cast<std::uint16_t>(channels));
  u32(kRate);
  u32(kRate * channels * 2);
  u16(static_cast<std::uint16_t>(channels * 2));
  u16(16);
  out.write("data", 4);
  u32(static_cast<std::uint32_t>(samples.size()));
  out.write(samples.data(), static_cast<std::streamsize>(samples.size()));
}

void MakeSource(const Source& source, const fs::path& file) {
  const std::vector<std::string> input = {"ffmpeg",   "-hide_banner",
                                          "-nostdin", "-loglevel",
                                          "error",    "-y",
                                          "-f",       "lavfi",
                                          "-i",       ToneOnEveryChannel(source.channels),
                                          "-t",       std::to_string(kSeconds)};
  std::vector<std::string> argv = input;
  if (source.encoding.empty()) {
    const fs::path raw = file.string() + ".s16";
    argv.insert(argv.end(), {"-f", "s16le", raw.string()});
    ASSERT_NO_FATAL_FAILURE(Run(argv));
    std::ifstream in(raw, std::ios::binary);
    const std::string samples((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    WritePlainWav(file, samples, source.channels);
    fs::remove(raw);
    return;
  }
  argv.insert(argv.end(), source.encoding.begin(), source.encoding.end());
  argv.push_back(file.string());
  ASSERT_NO_FATAL_FAILURE(Run(argv));
}

std::string NameOf(const ::testing::TestParamInfo<Source>& info) {
  return info.param.name;
}

void PrintTo(const Source& source, std::ostream* out) {
  *out << source.name;
}

class HeardPreviewTest : public test::AppTest, public ::testing::WithParamInterface<Source> {
 protected:
  // The chain's gain at 1 kHz as the settings give it now.
  static double ModelDbAt1k() {
    const EqualizerState& state = App().state;
    return ResponseDb(ModelEqString(AssembleEqString(state), state.MasterGain), 1000, kRate);
  }

  // Key presses on a band's slider; they have moved it once this returns (a screen reader's
  // registry sees each key before the window does).
  static void Press(int band, Qt::Key key, int times, int value) {
    QSlider& slider = App().form1->Slider1(band);
    slider.setFocus();
    for (int i = 0; i < times; ++i) QTest::keyClick(&slider, key);
    ASSERT_TRUE(test::WaitFor([&] { return slider.value() == value; }, 5000));
  }

  static void EndPlayers() {
    for (const auto& child : test::ChildProcesses()) {
      if (child.command == "ffplay" && child.state != 'Z') test::EndProcessGroup(child.pid);
    }
  }
};

// Where the sound starts in a heard file: the player may hand the card some silence first.
std::size_t Onset(const std::vector<float>& samples) {
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::fabs(samples[i]) > 0.01f) return i;
  }
  return samples.size();
}

TEST_P(HeardPreviewTest, BandsAreHeardAsTheCurveShowsBeforeAndWhileItPlays) {
  const Source& source = GetParam();
  test::HeardSound heard(work_ / "heard");
  const fs::path file = work_ / source.file;
  ASSERT_NO_FATAL_FAILURE(MakeSource(source, file));
  AnswerDialogs({file.string()});
  QTest::mouseClick(&form().Command1(Form1::kOpenSource), Qt::LeftButton);
  ASSERT_TRUE(WaitForProbe());
  ASSERT_EQ(App().SourceProbe.audioStreams.size(), 1u);

  // Before the preview: the 1K band 6 db up, its neighbour 4 db down, with the arrow keys.
  ASSERT_NO_FATAL_FAILURE(Press(k1k, Qt::Key_Up, 6, -6));
  ASSERT_NO_FATAL_FAILURE(Press(k1250, Qt::Key_Down, 4, 4));
  const double modelBefore = ModelDbAt1k();
  // The player plays while the window goes on.
  QTest::mouseClick(&form().Command1(Form1::kPreviewAudio), Qt::LeftButton);
  ASSERT_TRUE(WaitForPlayedTo(kPressAt)) << "the player did not play to " << kPressAt << " s";
  // While it plays: the 1K band to its top, +12 db.
  QTest::keyClick(&form().Slider1(k1k), Qt::Key_Home);
  ASSERT_TRUE(test::WaitFor([this] { return form().Slider1(k1k).value() == -12; }, 5000));
  const double pressedAt = form().PreviewPosition().value_or(0);  // where the slider moved
  const double modelAfter = ModelDbAt1k();
  ASSERT_TRUE(WaitForPlayedTo(kEndAt)) << "the player did not play to " << kEndAt << " s";
  EndPlayers();
  EXPECT_TRUE(WaitForPreviewEnd());

  ASSERT_EQ(form().Slider1(k1k).value(), -12);
  ASSERT_GT(modelAfter - modelBefore, 4) << "the key press changes the model";
  const std::vector<std::vector<float>> played = test::ReadHeard(heard.File(), source.channels);
  const std::vector<std::vector<float>> original = test::DecodeChannels(file, source.channels);
  ASSERT_EQ(played.size(), original.size());
  const double onset = Onset(played[0]) / double(kRate);
  ASSERT_LT(onset, 0.5) << "the heard sound starts late";
  for (int c = 0; c < source.channels; ++c) {
    SCOPED_TRACE("channel " + std::to_string(c));
    const double level = test::LevelDb(original[c], kRate, 0.3, kEndAt - 0.2);
    const double before =
        test::LevelDb(played[c], kRate, onset + 0.3, onset + pressedAt - 0.05) - level;
    const double after =
        test::LevelDb(played[c], kRate, onset + pressedAt + kSettle, onset + kEndAt - 0.2) - level;
    EXPECT_NEAR(before, modelBefore, 0.5) << "the bands set before the preview";
    EXPECT_NEAR(after - before, modelAfter - modelBefore, 0.5) << "the band moved while it played";
  }
}

const Source kSources[] = {
    {"Wav16Stereo", "stereo 16.wav", 2, {"-c:a", "pcm_s16le"}},
    {"Wav16Mono", "mono 16.wav", 1, {"-c:a", "pcm_s16le"}},
    {"Wav16SixChannels", "six 16.wav", 6, {}},
    {"Wav24", "stereo 24.wav", 2, {"-c:a", "pcm_s24le"}},
    {"WavFloat", "stereo float.wav", 2, {"-c:a", "pcm_f32le"}},
    {"Flac", "stereo.flac", 2, {"-c:a", "flac"}},
    {"Mp3", "stereo.mp3", 2, {"-c:a", "libmp3lame", "-b:a", "192k"}},
    {"OggVorbis", "stereo.ogg", 2, {"-c:a", "libvorbis", "-q:a", "6"}},
};

#ifdef VELTRANO_DESKTOP_SESSION
// With a screen reader attached: the commonest file, and one with a layout of its own.
INSTANTIATE_TEST_SUITE_P(WithScreenReader, HeardPreviewTest,
                         ::testing::Values(kSources[0], kSources[5]), NameOf);
#else
INSTANTIATE_TEST_SUITE_P(Sources, HeardPreviewTest, ::testing::ValuesIn(kSources), NameOf);
#endif

}  // namespace
}  // namespace veq
