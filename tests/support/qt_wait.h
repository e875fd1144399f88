#pragma once

#include <functional>

namespace veq::test {

// Runs the event loop until the condition holds or the time is up. Unloaded windows are
// deleted once control is back in an event loop; a loop of processEvents calls at the
// top of a test delivers that deletion itself.
bool WaitFor(const std::function<bool()>& done, int ms = 30000);

}  // namespace veq::test
