#pragma once

class QWidget;

namespace veq {

// Every control reports mouse movement without a button held, and movement over a control
// never reaches its container: a container's MouseMove means its own background.
void PrepareControl(QWidget& control);

}  // namespace veq
