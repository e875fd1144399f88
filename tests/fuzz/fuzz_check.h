#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace veq::fuzz {

// Stops the run with a message when an invariant fails, so that libFuzzer keeps the
// input as a crash. Unlike assert it stays on in optimised builds.
inline void Require(bool holds, std::string_view what) {
  if (holds) return;
  std::fprintf(stderr, "invariant failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace veq::fuzz
