// The program as a packager installs it: `cmake --install` of this build tree into a
// temporary prefix, and the Debian package `cpack -G DEB` makes from the same rules,
// unpacked with `dpkg -x`. Both are made once for the whole suite.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/audio_tools.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

namespace fs = std::filesystem;
using test::RunTool;
using test::ToolResult;

constexpr const char* kAppId = "org.veltrano.equalizer";
constexpr const char* kProgram = "bin/veltrano-eq";
constexpr const char* kWindowLibrary = "lib/veltrano-eq/modules/libveltrano-eq-window.so";

// The program and the window's library are built, not copied from the sources (and the
// package strips them).
bool IsBuilt(const std::string& installed) {
  return installed == kProgram || installed == kWindowLibrary;
}

const std::set<std::string>& InstalledFiles() {
  static const std::set<std::string> files = {
      "bin/veltrano-eq",
      "lib/veltrano-eq/modules/libveltrano-eq-window.so",
      "share/applications/org.veltrano.equalizer.desktop",
      "share/icons/hicolor/scalable/apps/org.veltrano.equalizer.svg",
      "share/metainfo/org.veltrano.equalizer.metainfo.xml",
      "share/man/man1/veltrano-eq.1.gz",
      "share/doc/veltrano-eq/copyright",
      "share/doc/veltrano-eq/changelog.gz",
  };
  return files;
}

bool IsCompressed(const fs::path& file) {
  return file.extension() == ".gz";
}

// The source of each installed data file (of a compressed one, what it holds).
fs::path SourceOf(const std::string& installed) {
  fs::path name = fs::path(installed).filename();
  if (IsCompressed(name)) name.replace_extension();
  return fs::path(VELTRANO_SOURCE_DIR) / "data" / name;
}

// What a file holds: a compressed one's text, the bytes of any other.
std::string ContentOf(const fs::path& file) {
  if (!IsCompressed(file)) return test::ReadFileBytes(file);
  const ToolResult unpacked = RunTool({"gzip", "-dc", file.string()});
  EXPECT_EQ(unpacked.exit_code, 0) << file;
  return unpacked.output;
}

// The regular files under a folder, as paths relative to it.
std::set<std::string> FilesUnder(const fs::path& folder) {
  std::set<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), folder).string());
  }
  return files;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class InstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = std::make_unique<test::TempDir>();
    install_ = RunTool({CMAKE_COMMAND, "--install", VELTRANO_BUILD_DIR, "--prefix", Prefix()});
    package_ = RunTool({CPACK_COMMAND, "-G", "DEB", "--config",
                        std::string(VELTRANO_BUILD_DIR) + "/CPackConfig.cmake", "-B",
                        (*scratch_ / "package").string()});
    for (const fs::directory_entry& entry : fs::directory_iterator(*scratch_ / "package")) {
      if (entry.path().extension() == ".deb") debs_.push_back(entry.path());
    }
    if (debs_.size() == 1) {
      unpack_ = RunTool({"dpkg", "-x", debs_.front().string(), (*scratch_ / "unpacked").string()});
    }
  }
  static void TearDownTestSuite() { scratch_.reset(); }

  void SetUp() override {
    ASSERT_EQ(install_.exit_code, 0) << install_.output;
    ASSERT_EQ(package_.exit_code, 0) << package_.output;
    ASSERT_EQ(debs_.size(), 1u) << package_.output;
    ASSERT_EQ(unpack_.exit_code, 0) << unpack_.output;
  }

  static std::string Prefix() { return (*scratch_ / "prefix").string(); }
  static fs::path Installed(const std::string& file) { return fs::path(Prefix()) / file; }
  static fs::path Unpacked() { return *scratch_ / "unpacked" / "usr"; }
  static std::string Deb() { return debs_.front().string(); }

  static std::unique_ptr<test::TempDir> scratch_;
  static ToolResult install_;
  static ToolResult package_;
  static ToolResult unpack_;
  static std::vector<fs::path> debs_;
};

std::unique_ptr<test::TempDir> InstallTest::scratch_;
ToolResult InstallTest::install_;
ToolResult InstallTest::package_;
ToolResult InstallTest::unpack_;
std::vector<fs::path> InstallTest::debs_;

TEST_F(InstallTest, EveryFileIsInstalledAndNothingElse) {
  EXPECT_EQ(FilesUnder(Prefix()), InstalledFiles());
  const fs::perms mode = fs::status(Installed("bin/veltrano-eq")).permissions();
  EXPECT_NE(mode & fs::perms::others_exec, fs::perms::none) << "runnable by every user";
  for (const std::string& file : InstalledFiles()) {
    if (IsBuilt(file)) continue;
    EXPECT_EQ(ContentOf(Installed(file)), test::ReadFileBytes(SourceOf(file))) << file;
  }
}

TEST_F(InstallTest, DesktopEntryIsValidAndOpensTheDialogsAudioFormats) {
  const fs::path entry = Installed("share/applications/org.veltrano.equalizer.desktop");
  const ToolResult validate = RunTool({"desktop-file-validate", entry.string()});
  EXPECT_EQ(validate.exit_code, 0);
  EXPECT_EQ(validate.output, "") << "no error, warning or hint";

  const std::string text = test::ReadFileBytes(entry);
  EXPECT_TRUE(Contains(text, "\nExec=veltrano-eq %f\n")) << "the installed program, one file";
  ASSERT_TRUE(fs::exists(Installed("bin/veltrano-eq")));
  EXPECT_TRUE(Contains(text, std::string("\nIcon=") + kAppId + "\n")) << "the installed icon";
  EXPECT_TRUE(Contains(text, "\nCategories=AudioVideo;Audio;\n"));
  // The WMA, MP3 and WAV files the open dialog lists.
  EXPECT_TRUE(Contains(text, "\nMimeType=audio/x-ms-wma;audio/mpeg;audio/x-wav;\n"));
}

TEST_F(InstallTest, MetainfoIsCleanAndNamesTheRelease) {
  const fs::path metainfo = Installed("share/metainfo/org.veltrano.equalizer.metainfo.xml");
  const ToolResult validate = RunTool({"appstreamcli", "validate", "--no-net", metainfo.string()});
  EXPECT_EQ(validate.exit_code, 0) << validate.output;
  EXPECT_TRUE(Contains(validate.output, "Validation was successful.")) << validate.output;
  EXPECT_FALSE(Contains(validate.output, "infos:")) << validate.output;

  const std::string text = test::ReadFileBytes(metainfo);
  EXPECT_TRUE(Contains(text, std::string("<id>") + kAppId + "</id>"));
  EXPECT_TRUE(Contains(
      text, std::string("<launchable type=\"desktop-id\">") + kAppId + ".desktop</launchable>"));
  EXPECT_TRUE(Contains(text, "<binary>veltrano-eq</binary>"));
  EXPECT_TRUE(Contains(text, "<image>https://")) << "the screenshot, as a web address";
  // The newest release is the version the program says it is.
  const std::size_t release = text.find("<release ");
  ASSERT_NE(release, std::string::npos);
  const std::string newest = std::string("<release version=\"") + VELTRANO_VERSION + "\" date=";
  EXPECT_EQ(text.substr(release, newest.size()), newest);
}

TEST_F(InstallTest, ManualPageRendersAndNamesEveryOptionOfTheUsage) {
  const fs::path page = Installed("share/man/man1/veltrano-eq.1.gz");
  // Formatted with every warning on and the output dropped: only warnings are left.
  const fs::path text = *scratch_ / "veltrano-eq.1";
  test::WriteFileBytes(text, ContentOf(page));
  const ToolResult warnings = RunTool({"groff", "-man", "-Tutf8", "-ww", "-z", text.string()});
  EXPECT_EQ(warnings.exit_code, 0);
  EXPECT_EQ(warnings.output, "");

  ::setenv("MANWIDTH", "100", 1);
  const ToolResult shown = RunTool({"man", "-l", page.string()});
  ASSERT_EQ(shown.exit_code, 0) << shown.output;
  for (const char* part :
       {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "ENVIRONMENT", "EXIT STATUS",
        "EXAMPLES", "AppPresets.ini", "XDG_CONFIG_HOME", "VELTRANO_PROGRAM_FOLDER",
        "veltrano-eq song.wav", "130", "veltrano-eq " VELTRANO_VERSION}) {
    EXPECT_TRUE(Contains(shown.output, part)) << part;
  }
  // Every option the program's own usage names is described.
  const ToolResult usage = RunTool({Installed("bin/veltrano-eq").string(), "--help"});
  ASSERT_EQ(usage.exit_code, 0);
  std::set<std::string> options;
  for (std::size_t at = usage.output.find(" -"); at != std::string::npos;
       at = usage.output.find(" -", at + 1)) {
    const std::size_t end = usage.output.find_first_of(" ,|])\n", at + 1);
    const std::string option = usage.output.substr(at + 1, end - at - 1);
    if (option.size() >= 2 && option != "--") {
      options.insert(option);
    }
  }
  EXPECT_GE(options.size(), 10u) << usage.output;
  for (const std::string& option : options) {
    EXPECT_TRUE(Contains(shown.output, option + " ") || Contains(shown.output, option + ",") ||
                Contains(shown.output, option + "\n"))
        << option;
  }
}

TEST_F(InstallTest, TheInstalledProgramAnswersAndRendersFromThere) {
  const ToolResult version = RunTool({Installed("bin/veltrano-eq").string(), "--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.output, std::string("veltrano-eq ") + VELTRANO_VERSION + "\n");

  const test::TempDir work;
  ::unsetenv("VELTRANO_PROGRAM_FOLDER");
  ::setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
  // The prefix is writable, so the preset file is the one beside the installed program.
  test::WriteFileBytes(Installed("bin/AppPresets.ini"),
                       "[Preset#1]\nFrequency=3:2:1:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:"
                       "0:0:-1:-2:-3:-4:LowCut=0:Range=1:BandWidth=012:AudioGain=140\n");
  test::GenerateAudio(work / "source.wav", 2);
  fs::create_directory(work / "out");
  const ToolResult render =
      RunTool({Installed("bin/veltrano-eq").string(), "--render", "1",
               (work / "source.wav").string(), "--out", (work / "out").string()});
  fs::remove(Installed("bin/AppPresets.ini"));
  EXPECT_EQ(render.exit_code, 0) << render.output;
  EXPECT_TRUE(Contains(render.output, "done: " + (work / "out" / "source.wav").string()))
      << render.output;
  const std::optional<double> seconds = test::ProbeDurationSeconds(work / "out" / "source.wav");
  ASSERT_TRUE(seconds.has_value());
  EXPECT_NEAR(*seconds, 2.0, 0.05);
}

// The program links no part of Qt: the window's library, found beside the program's folder
// wherever the tree is unpacked, brings it when the window is wanted, and shows nothing of
// itself but its entry.
TEST_F(InstallTest, TheWindowComesFromThePrivateLibraryAndTheCommandLineLinksNoQt) {
  for (const fs::path& root : {fs::path(Prefix()), Unpacked()}) {
    const ToolResult dynamic = RunTool({"readelf", "--dynamic", (root / kProgram).string()});
    ASSERT_EQ(dynamic.exit_code, 0) << dynamic.output;
    EXPECT_FALSE(Contains(dynamic.output, "libQt6")) << dynamic.output;
    const ToolResult library = RunTool({"readelf", "--dynamic", (root / kWindowLibrary).string()});
    EXPECT_TRUE(Contains(library.output, "libQt6Widgets")) << library.output;
    const ToolResult exported =
        RunTool({"nm", "--dynamic", "--defined-only", (root / kWindowLibrary).string()});
    ASSERT_EQ(exported.exit_code, 0) << exported.output;
    std::istringstream symbols(exported.output);
    std::set<std::string> names;
    for (std::string address, kind, name; symbols >> address >> kind >> name;) {
      if (kind != "A") names.insert(name);
    }
    EXPECT_EQ(names, std::set<std::string>{"veltrano_window_main"}) << exported.output;

    // Without a display the window's start, inside the library, says so.
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("DISPLAY");
    const ToolResult window = RunTool({(root / kProgram).string()});
    EXPECT_EQ(window.exit_code, 1) << window.output;
    EXPECT_EQ(window.output,
              "veltrano-eq: cannot open the window: no display (DISPLAY is not set)\n");
  }
}

TEST_F(InstallTest, PackageNamesTheDebianPackagesTheProgramRunsWith) {
  const ToolResult fields =
      RunTool({"dpkg-deb", "--field", Deb(), "Package", "Version", "Architecture", "Depends"});
  ASSERT_EQ(fields.exit_code, 0) << fields.output;
  EXPECT_TRUE(Contains(fields.output, "Package: veltrano-eq\n")) << fields.output;
  EXPECT_TRUE(Contains(fields.output, std::string("Version: ") + VELTRANO_VERSION + "\n"));
  const ToolResult architecture = RunTool({"dpkg", "--print-architecture"});
  EXPECT_TRUE(Contains(fields.output, "Architecture: " + architecture.output)) << fields.output;
  const std::size_t depends = fields.output.find("Depends: ");
  ASSERT_NE(depends, std::string::npos) << fields.output;
  const std::string line =
      fields.output.substr(depends, fields.output.find('\n', depends) + 1 - depends);
  // The libraries it links (Qt, ZeroMQ for the live preview), the plugins Qt loads for it
  // (the X11 window system, the SVG icon engine), the tools it runs, and FFmpeg's libraries
  // that the command line loads to probe its sources.
  for (const char* package :
       {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libzmq5", "qt6-qpa-plugins", "libqt6svg6",
        "ffmpeg", "libstdc++6", "libc6", "libavformat59", "libavcodec59", "libavutil57"}) {
    EXPECT_TRUE(Contains(line, std::string(" ") + package + " ") ||
                Contains(line, std::string(" ") + package + ",") ||
                Contains(line, std::string(" ") + package + "\n"))
        << package << " in " << line;
  }
}

TEST_F(InstallTest, PackageHoldsTheInstalledFiles) {
  EXPECT_EQ(FilesUnder(*scratch_ / "unpacked"), [] {
    std::set<std::string> files;
    for (const std::string& file : InstalledFiles()) files.insert("usr/" + file);
    return files;
  }());
  for (const std::string& file : InstalledFiles()) {
    if (IsBuilt(file)) continue;
    EXPECT_EQ(test::ReadFileBytes(Unpacked() / file), test::ReadFileBytes(Installed(file))) << file;
  }
  const ToolResult version = RunTool({(Unpacked() / "bin/veltrano-eq").string(), "--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.output, std::string("veltrano-eq ") + VELTRANO_VERSION + "\n");
}

// Lintian, Debian's own check of a package, finds no error and no warning; among its notes
// there is none about the hardening Debian builds with (immediate binding, a read-only
// relocation table, a position-independent program, and fortified calls where the build
// optimizes without sanitizers).
TEST_F(InstallTest, LintianFindsNothingWrongWithThePackage) {
  const ToolResult lintian =
      RunTool({"lintian", "--display-info", "--fail-on", "error,warning", Deb()});
  EXPECT_EQ(lintian.exit_code, 0) << lintian.output;
  std::istringstream lines(lintian.output);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_FALSE(line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) << line;
    EXPECT_FALSE(Contains(line, "hardening-") &&
                 (VELTRANO_FORTIFIED || !Contains(line, "hardening-no-fortify-functions")))
        << line;
  }
}

// One licence, GPL-3.0-or-later, said alike wherever it is stated, and the changelog's newest
// entry is the version the program says it is.
TEST_F(InstallTest, EveryFileStatesTheOneLicenceAndTheChangelogTheVersion) {
  const fs::path doc = Unpacked() / "share/doc/veltrano-eq";
  const std::string copyright = test::ReadFileBytes(doc / "copyright");
  EXPECT_EQ(copyright.rfind(
                "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
            0u);
  EXPECT_TRUE(Contains(copyright, "\nFiles: *\n")) << copyright;
  EXPECT_TRUE(Contains(copyright, "\nLicense: GPL-3+\n")) << copyright;
  EXPECT_TRUE(
      Contains(copyright, "either version 3 of the License, or (at your option) any later"));
  EXPECT_TRUE(Contains(copyright, "\"/usr/share/common-licenses/GPL-3\""));
  EXPECT_TRUE(Contains(ContentOf(Unpacked() / "share/metainfo/org.veltrano.equalizer.metainfo.xml"),
                       "<project_license>GPL-3.0-or-later</project_license>"));
  // The licence's text beside the sources is the one Debian ships.
  EXPECT_EQ(test::ReadFileBytes(fs::path(VELTRANO_SOURCE_DIR) / "LICENSE"),
            test::ReadFileBytes("/usr/share/common-licenses/GPL-3"));

  const std::string changelog = ContentOf(doc / "changelog.gz");
  EXPECT_EQ(changelog.rfind(std::string("veltrano-eq (") + VELTRANO_VERSION + ") unstable; ", 0),
            0u)
      << changelog;
  const ToolResult maintainer = RunTool({"dpkg-deb", "--field", Deb(), "Maintainer"});
  const std::string trailer = " -- " + maintainer.output.substr(0, maintainer.output.size() - 1);
  EXPECT_TRUE(Contains(changelog, "\n" + trailer + "  ")) << "signed by the maintainer";
}

}  // namespace
}  // namespace veq
