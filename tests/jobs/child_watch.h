#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "jobs/dos_outputs.h"

namespace veq::test {

// The state letter of pid ('Z' for a zombie) while it is a child of this process, nullopt once
// it is not (any more): reaped, or never ours.
std::optional<char> ChildState(pid_t pid);

// Polls until pid is no child of this process any more; false if it still is after the limit.
bool AwaitNotChild(pid_t pid, std::chrono::milliseconds limit);

int OpenFdCount();

// Sets the runner to run the items, its text being the items joined by blanks.
void SetCommand(DOSOutputs& runner, const std::vector<std::string>& items);

// Sets the runner to run script with /bin/sh, the script getting args as $1, $2, ...
void SetShellCommand(DOSOutputs& runner, const std::string& script,
                     const std::vector<std::string>& args = {});

}  // namespace veq::test
