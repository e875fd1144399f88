#pragma once

namespace veq {

class Window;

// "Save As": asks for the output file, opens the source as the render will read it, stages
// the output (an unnamed file in its folder holds the placeholder line) and opens the progress
// window, which starts the render a second later. A source that is gone, is no regular file
// or has no audio, and an output that cannot be staged, are refused in that window before
// anything is written.
void StartSaveAs(Window& mainWindow);

}  // namespace veq
