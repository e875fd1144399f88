#pragma once

#include <QString>

namespace veq {

// The system clipboard, plain text only.
void ClearClipboard();
void PutClipboardText(const QString& text);  // an empty text puts an empty text
QString ClipboardText();

}  // namespace veq
