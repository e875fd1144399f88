#pragma once

namespace veq {

// Raises this process's soft limit of open descriptors to its hard limit, so that only what the
// system allows holds a large batch back. Called once, at start.
void RaiseDescriptorLimit();

// How many renders may run at once with the descriptors left under the soft limit, each
// holding up to kDescriptorsPerRender while it starts a tool; at least 1.
int RendersTheDescriptorsAllow();

// A render's source, staged file and its folder, the tool's output pipe, the pipe that
// reports a failed start, a folder of its own with its watch, and the files looked at
// meanwhile: 10 at most, with room to spare.
inline constexpr int kDescriptorsPerRender = 12;

}  // namespace veq
