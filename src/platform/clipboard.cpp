#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace veq {

void ClearClipboard() {
  QGuiApplication::clipboard()->clear();
}

void PutClipboardText(const QString& text) {
  QGuiApplication::clipboard()->setText(text);
}

QString ClipboardText() {
  return QGuiApplication::clipboard()->text();
}

}  // namespace veq
