#pragma once

#include <string>
#include <string_view>

namespace veq {

// The texts the equalizer model makes itself for the main window's status strip and captions,
// and the ones they start with. The strip (Label7(0..7)) is set by the model alone; the notes
// of Label7(7) that the window's handlers word (a saved preset, an import, a player's
// failure) reach it through the model's ShowNote, the output warning through SetOutputWarning.

// Label7(0): "Preset Settings: 3".
std::string PresetStatusText(int preset);
// Label7(1): "EQ Range: +/- 12 db", or "+/- 6 db" for any range but the first.
std::string RangeStatusText(int rangeMode);
// Label7(2): "Low Cut Filter: On" for option 0, "Low Cut Filter: Off" for any other.
std::string LowCutStatusText(int lowCutMode);
// Label7(3): "Indicators: On" or "Indicators: Off".
std::string IndicatorStatusText(bool shown);
// Label7(4): "Selected Frequency: " and the band's label.
std::string FrequencyStatusText(std::string_view bandLabel);
// Label7(5): "Gain Settings 120% Of Source", the gain slider's position in percent.
std::string GainStatusText(int gainPosition);
// Label7(6): "Current Bandwidth: 025 Hz".
std::string BandWidthStatusText(int bandWidth);
// Label7(7) as the band read-out: the band's gain, the slider's position with its sign
// flipped, and a slider at 0 reads "-0db" ("Selected Frequency Value: 7db").
std::string BandValueText(int position);

// The status strip while the preview is loudness matched: the correction of its volume in dB
// (finite, as LevelMatchCorrectionDb gives it) with one decimal, rounded half away from
// zero: "Level matched: -3.2 dB", "Level matched: +1.5 dB". A correction that rounds to
// nothing reads "Level matched: 0.0 dB", without a sign: there is no turn either way.
std::string LevelMatchedStatusText(double correctionDb);

// The status strip while the preview plays with the equalizer bypassed.
inline constexpr const char* kBypassedStatusText = "Bypassed: hearing the source";

// Label2(0) and Label2(1), the top and the bottom of the band scale: "+12db" and "-12db", or
// "+6db" and "-6db" for any range but the first.
std::string ScaleTopText(int rangeMode);
std::string ScaleBottomText(int rangeMode);
// Label8(3), under the bandwidth slider: "Current Bandwidth Settings: 025 Hz".
std::string BandWidthReadoutText(int bandWidth);
// Label4(3), under the gain slider: "Gain:120%".
std::string GainReadoutText(int gainPosition);

// Label7(7) once a preset has been loaded, and as the window is designed (two blanks).
inline constexpr std::string_view kPresetValueReadout = "Selected Frequency Value:  0db";
// Label7(4) as the window is designed.
inline constexpr std::string_view kDesignFrequencyStatus = "Selected Frequency: 0hz";

// Command1(8), the clipboard button: its designed caption (with a leading blank), what it
// says after a copy, and what that turns back into at the next change of the equalizer.
inline constexpr std::string_view kDesignClipboardCaption = " EQ String > Clipboard";
inline constexpr std::string_view kDataOnClipboardCaption = "Data On Clipboard";
inline constexpr std::string_view kEqStringToClipboardCaption = "EQ String > Clipboard";
// The EQ string window's Command1(3): its caption, which a change of its text brings back
// after a copy has made it "Data On Clipboard".
inline constexpr std::string_view kCopyToClipboardCaption = "Copy to Clipboard";

}  // namespace veq
