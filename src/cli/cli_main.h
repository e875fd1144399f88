#pragma once

#include <string>
#include <vector>

namespace veq {

// The command line of the program, run instead of the window when the first argument is one
// of its options (IsCliOption): --help, --version, --response, --render, --import and
// --export. `arguments` are those after the program name. Returns the exit status: 0 success,
// 1 a job that did not succeed (a file not rendered, a curve refused or not saved, an export
// not written), 2 arguments refused or a preset that is not saved, 130 interrupted.
int CliMain(const std::vector<std::string>& arguments);

// Refuses arguments the window cannot take: "veltrano-eq: " and the reason, then the usage,
// on standard error. Returns the exit status for refused arguments, 2.
int RefuseWithUsage(const std::string& reason);

}  // namespace veq
