#pragma once

#include <functional>

namespace veq {

// Calls `readable` from the window's event loop each time the descriptor has something to read
// (or has reached its end), for as long as it returns true; after it returns false the watch
// is gone. The caller keeps the descriptor open until then.
void WatchDescriptor(int fd, std::function<bool()> readable);

}  // namespace veq
