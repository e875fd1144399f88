#pragma once

#include <functional>

class QObject;

namespace veq {

// Has the program end as the user would end it when the system asks it to: SIGTERM (the
// session ends, a service stops it), SIGHUP (its terminal went away) and SIGINT (Ctrl-C in
// that terminal) no longer end the process where it stands, but run `handler` from the event
// loop (its next pass, also inside a file dialog's), as long as `context` lives. A second such
// signal before the process has ended ends it at once, as the first would have.
void OnEndSignals(QObject* context, std::function<void()> handler);

}  // namespace veq
