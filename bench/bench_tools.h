#pragma once

#include <string>
#include <vector>

namespace veq::bench {

// Runs a program with an argument list (no shell) and, ahead of the program's own environment,
// the extra entries ("NAME=value"); its input and output on /dev/null. Its exit code, or -1
// when it could not start or did not exit normally.
int RunQuietly(const std::vector<std::string>& items, const std::vector<std::string>& extra = {});

double Median(std::vector<double> values);

}  // namespace veq::bench
