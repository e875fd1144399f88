#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace veq::test {

// Whether `item` names a staged file of `output`: a hidden ".veltrano-XXXXXX" file in the
// output's folder with the output's extension.
bool IsStagedFileOf(const std::string& item, const std::filesystem::path& output);

// The staged files in a folder (hidden ".veltrano-" names).
std::vector<std::filesystem::path> StagedFilesIn(const std::filesystem::path& folder);

}  // namespace veq::test
