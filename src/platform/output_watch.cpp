#include "platform/output_watch.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <memory>

namespace veq {

void WatchDescriptor(int fd, std::function<bool()> readable, std::function<void()> ended) {
  // The application holds the watch, so one that outlives every window still goes with it.
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                   [notifier, readable = std::move(readable), ended = std::move(ended)] {
                     if (!notifier->isEnabled()) return;
                     if (readable()) return;
                     // The descriptor may be closed by now: nothing may watch it any more.
                     notifier->setEnabled(false);
                     notifier->deleteLater();
                     if (ended) ended();
                   });
}

}  // namespace veq
