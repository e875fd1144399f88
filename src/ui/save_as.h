#pragma once

namespace veq {

class Window;

// "Save As": asks for the output file, creates it with its placeholder line and opens
// the progress window, which starts the render a second later.
void StartSaveAs(Window& mainWindow);

}  // namespace veq
