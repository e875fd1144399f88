#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace veq::test {

// How a tool's item that names a descriptor (/proc/self/fd/N) is recorded: "descriptor of "
// and the file the descriptor is open on, as the system names it ("/d/in.wav"; an unnamed file
// reads "/d/#1234 (deleted)").
std::string DescriptorOf(const std::string& file);

// The item as the process `pid` sees it: a /proc/self/fd/N item as DescriptorOf records it,
// any other as it is.
std::string ResolvedItem(int pid, const std::string& item);

// Whether a recorded item names an unnamed file (a staged output) in `folder`.
bool IsUnnamedFileIn(const std::string& item, const std::filesystem::path& folder);

// The unnamed files in `folder` that the process `pid` holds open, as paths through which
// they can be read ("/proc/<pid>/fd/N").
std::vector<std::filesystem::path> UnnamedFilesOf(int pid, const std::filesystem::path& folder);

// What the program stages beside an output where a file system has no unnamed files: its
// own hidden folders (".veltrano-" names) in `folder`, with the staged files in them.
std::vector<std::filesystem::path> StagedFilesIn(const std::filesystem::path& folder);

}  // namespace veq::test
