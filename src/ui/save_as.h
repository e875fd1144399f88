#pragma once

namespace veq {

class Window;

// "Save As": asks for the output file, stages it (a hidden file beside it holds the
// placeholder line) and opens the progress window, which starts the render a second later.
// A source that is no regular file or has no audio, and an output that cannot be staged, are
// refused in that window before anything is written.
void StartSaveAs(Window& mainWindow);

}  // namespace veq
