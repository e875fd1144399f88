#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace veq::test {

// The first executable of that name on PATH, or nothing.
std::optional<std::filesystem::path> FindOnPath(const std::string& tool);

// A shell word that stands for the text exactly.
std::string ShellQuoted(const std::string& text);

// Puts a bash front end of the real tool into `folder` (a program folder, where the program
// looks for its tools first): `body` runs with $REAL naming the real tool on PATH and "$@"
// holding the arguments the program gave.
void WriteToolFrontEnd(const std::filesystem::path& folder, const std::string& tool,
                       const std::string& body);

// Front-end bodies. Reading the input at playback speed makes a render last as long as its
// sound, so a test can act while it runs whatever the machine's speed.
inline constexpr const char* kAtPlaybackSpeed = "exec \"$REAL\" -re \"$@\"";
// Renders the first 0.3 s of the sound into the output (a partial file), then fails.
inline constexpr const char* kWritesPartThenFails = "\"$REAL\" -t 0.3 \"$@\"\nexit 1";

}  // namespace veq::test
