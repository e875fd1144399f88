#pragma once

class QWidget;

namespace veq {

// Gives a shown window the keyboard back from another program's window that took it as it
// appeared. Through the window manager when one runs, as Qt asks it; without one, X itself
// is told, at its current time (X ignores a request dated before the other window took the
// focus, and Qt dates its own by the last event it saw).
void TakeKeyboardFocus(QWidget& window);

}  // namespace veq
