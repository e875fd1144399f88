#pragma once

#include <optional>
#include <string>

#include "jobs/source_file.h"
#include "ui/app_state.h"

namespace veq {

class Window;

// Why the source cannot be rendered: gone, no regular file, unreadable, empty, or its probe
// found no audio stream; empty when it can, and then `source` holds it opened, as the render
// reads it.
std::string SourceProblem(const AppContext& app, std::optional<SourceFile>& source);

// "Save As": asks for the output file, opens the source as the render will read it, stages
// the output (an unnamed file in its folder holds the placeholder line) and opens the progress
// window, which starts the render a second later. A source that is gone, is no regular file
// or has no audio, and an output that cannot be staged, are refused in that window before
// anything is written.
void StartSaveAs(Window& mainWindow);

}  // namespace veq
