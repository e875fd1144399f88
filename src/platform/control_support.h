#pragma once

class QWidget;

namespace veq {

// Shared set-up of the control kinds; not needed by the windows themselves.

// Every control reports mouse movement without a button held, and movement over a control
// never reaches its container: a container's MouseMove means its own background.
void PrepareControl(QWidget& control);

// Copies what a run-time array member takes over from element 0: place and size, font,
// colours, tool tip, enabled state. The copy stays hidden until it is shown.
void CopyLook(const QWidget& from, QWidget& to);

}  // namespace veq
