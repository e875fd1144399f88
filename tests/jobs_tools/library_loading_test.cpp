/*
 * Checks the ELF dependency reader and the dependency-first loader against the system's own tools:
 * readelf is the reference for the names, and the dynamic loader for the handles. Library names
 * are read from the ffmpeg that the shell finds, so the tests follow whatever version numbers are
 * installed. Opening libavutil by name and asking where the loader found it gives the folder in
 * which its sibling libraries are then looked up. No handle is closed, so a library that one test
 * loads stays loaded for later tests in the same process.
 */
#include "jobs/library_loading.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "support/audio_tools.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

// The file a program name runs, found as the shell finds it.
std::string ToolFile(const std::string& name) {
  const test::ToolResult found = test::RunTool({"sh", "-c", "command -v " + name});
  std::string path = found.output;
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  // canonical follows links to the real file and throws if there is none, so a tool that is not
  // installed ends the test here.
  return fs::canonical(path).string();
}

// The NEEDED entries of a file as binutils' readelf lists them.
std::vector<std::string> ReadelfNeeded(const std::string& path) {
  const test::ToolResult listed = test::RunTool({"readelf", "-d", "-W", path});
  // An EXPECT, because gtest's ASSERT macros need a function that returns void; after a failure
  // the list is simply what could be parsed.
  EXPECT_EQ(listed.exit_code, 0) << listed.output;
  std::vector<std::string> names;
  // A line ending in "(NEEDED)  Shared library: [libm.so.6]" yields "libm.so.6"; other dynamic
  // entries do not match.
  const std::regex needed(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
  std::istringstream lines(listed.output);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, needed)) names.push_back(match[1]);
  }
  return names;
}

// The name ffmpeg needs that starts with `prefix` ("libavformat.so.").
std::string FfmpegNeeds(const std::string& prefix) {
  for (const std::string& name : NeededLibraries(ToolFile("ffmpeg"))) {
    if (name.rfind(prefix, 0) == 0) return name;
  }
  return {};
}

TEST(NeededLibrariesTest, ListsWhatReadelfListsForFfmpegAndItsLibraries) {
  const std::string ffmpeg = ToolFile("ffmpeg");
  const std::vector<std::string> fromFfmpeg = NeededLibraries(ffmpeg);
  // Comparing whole vectors makes order and duplicates count, not just the set of names.
  EXPECT_EQ(fromFfmpeg, ReadelfNeeded(ffmpeg));
  const std::string util = FfmpegNeeds("libavutil.so.");
  ASSERT_FALSE(util.empty());
  const std::string folder = LoadedLibraryFolder(dlopen(util.c_str(), RTLD_NOW | RTLD_LOCAL));
  ASSERT_FALSE(folder.empty());
  for (const char* prefix : {"libavformat.so.", "libavcodec.so.", "libavutil.so."}) {
    const std::string library = (fs::path(folder) / FfmpegNeeds(prefix)).string();
    const std::vector<std::string> needed = NeededLibraries(library);
    EXPECT_EQ(needed, ReadelfNeeded(library)) << library;
    // libavutil does not need itself; the other two must name exactly the file that ffmpeg names.
    if (std::string(prefix) != "libavutil.so.") {
      EXPECT_NE(std::find(needed.begin(), needed.end(), util), needed.end()) << library;
    }
  }
}

TEST(NeededLibrariesTest, AFileThatIsNoWholeLibraryNamesNothing) {
  test::TempDir dir;
  const std::string util = FfmpegNeeds("libavutil.so.");
  ASSERT_FALSE(util.empty());
  const std::string folder = LoadedLibraryFolder(dlopen(util.c_str(), RTLD_NOW | RTLD_LOCAL));
  const std::string library = test::ReadFileBytes(fs::path(folder) / FfmpegNeeds("libavcodec.so."));
  // Makes sure that the pieces cut below, at most 1024 bytes long, are really truncated.
  ASSERT_GT(library.size(), 4096u);
  const std::vector<std::pair<const char*, std::string>> files = {
      {"empty", ""},
      {"text", "GraphicEQ: 20 -5.4; 21 -5.3\n"},
      {"elf magic only", library.substr(0, 4)},
      {"header only", library.substr(0, 64)},
      {"first kilobyte", library.substr(0, 1024)},
  };
  for (const auto& [name, bytes] : files) {
    const fs::path file = dir.path() / name;
    test::WriteFileBytes(file, bytes);
    EXPECT_TRUE(NeededLibraries(file.string()).empty()) << name;
  }
  EXPECT_TRUE(NeededLibraries((dir.path() / "missing.so").string()).empty());
  EXPECT_TRUE(NeededLibraries(dir.path().string()).empty());
}

// Every library `name` needs, and what they need in turn, is loaded.
void ExpectLoadedWithDependencies(const std::string& folder, const std::string& name,
                                  std::set<std::string>& seen) {
  // Stops at a name already visited, which ends cycles and checks a library shared by several
  // others once.
  if (!seen.insert(name).second) return;
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so the check cannot
  // itself load what it looks for.
  EXPECT_NE(dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD), nullptr) << name;
  const fs::path file = fs::path(folder) / name;
  // Libraries that live elsewhere, such as the C library, are checked as loaded but not followed
  // further.
  if (!fs::exists(file)) return;
  for (const std::string& needed : NeededLibraries(file.string())) {
    ExpectLoadedWithDependencies(folder, needed, seen);
  }
}

TEST(OpenAfterDependenciesTest, LoadsTheLibraryAndAllItNeedsAsDlopenDoes) {
  const std::string util = FfmpegNeeds("libavutil.so.");
  const std::string format = FfmpegNeeds("libavformat.so.");
  ASSERT_FALSE(format.empty());
  const std::string folder = LoadedLibraryFolder(dlopen(util.c_str(), RTLD_NOW | RTLD_LOCAL));
  ASSERT_FALSE(folder.empty());
  void* handle = OpenAfterDependencies(folder, format, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  // The loader gives the same handle for the same loaded library, so equality shows that no second
  // copy was opened.
  EXPECT_EQ(handle, dlopen(format.c_str(), RTLD_LAZY | RTLD_NOLOAD));
  EXPECT_NE(dlsym(handle, "avformat_open_input"), nullptr);
  EXPECT_EQ(LoadedLibraryFolder(handle), folder);
  std::set<std::string> seen;
  ExpectLoadedWithDependencies(folder, format, seen);
  // The set includes libavformat itself, so this asks for at least three dependencies and catches
  // a walk that ended early.
  EXPECT_GT(seen.size(), 3u);
}

TEST(OpenAfterDependenciesTest, WithoutTheFolderOrTheLibraryItIsDlopenItself) {
  const std::string util = FfmpegNeeds("libavutil.so.");
  void* byName = OpenAfterDependencies("/nonexistent", util, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName, dlopen(util.c_str(), RTLD_LAZY | RTLD_NOLOAD));
  EXPECT_EQ(OpenAfterDependencies({}, util, RTLD_NOW | RTLD_LOCAL), byName);
  // The folder is real here and only the library is missing, so the failure has to come back as
  // null.
  EXPECT_EQ(OpenAfterDependencies(LoadedLibraryFolder(byName), "libnothing-such.so.1",
                                  RTLD_NOW | RTLD_LOCAL),
            nullptr);
  EXPECT_EQ(LoadedLibraryFolder(nullptr), "");
}

}  // namespace
}  // namespace veq
