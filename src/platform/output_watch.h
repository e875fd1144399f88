#pragma once

#include <functional>

namespace veq {

// Calls `readable` from the window's event loop each time the descriptor has something to read
// (or has reached its end), for as long as it returns true; after it returns false the watch
// is gone, and then `ended` is called. The caller keeps the descriptor open until then. What
// follows a job goes in `ended`: a new watch started there may get the same descriptor number.
void WatchDescriptor(int fd, std::function<bool()> readable, std::function<void()> ended = {});

}  // namespace veq
