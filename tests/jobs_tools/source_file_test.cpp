#include "jobs/source_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "jobs/dos_outputs.h"
#include "jobs/probe_reader.h"
#include "jobs/tool_lines.h"
#include "support/audio_tools.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

// A source whose name is given to a pipe after it was opened: the probe reads the file that
// was checked, to its end, and no tool waits on the pipe.
TEST(SourceFileTest, TheToolsReadTheCheckedFileWhateverTheNameHoldsLater) {
  test::TempDir dir;
  const fs::path source = dir / "song.wav";
  test::GenerateAudio(source, 2);
  SourceFile::Refusal refusal;
  std::optional<SourceFile> opened = SourceFile::Open(source.string(), refusal);
  ASSERT_TRUE(opened) << refusal.reason;
  EXPECT_EQ(opened->ToolPath(), "/proc/self/fd/" + std::to_string(opened->Descriptor()));
  EXPECT_GT(opened->Descriptor(), STDERR_FILENO);
  EXPECT_NE(fcntl(opened->Descriptor(), F_GETFD) & FD_CLOEXEC, 0) << "no other child gets it";
  const std::string bytes = test::ReadFileBytes(source);

  fs::remove(source);
  ASSERT_EQ(mkfifo(source.c_str(), 0644), 0);
  EXPECT_TRUE(test::ReadFileBytes(opened->ToolPath()) == bytes);
  auto probe = std::async(std::launch::async, [&] {
    DOSOutputs runner;
    const ToolLine line = ProbeLine("/nonexistent", opened->ToolPath());
    runner.CommandLine(line.text, line.items, {opened->Descriptor()});
    return ReadProbe(runner.ExecuteCommand());
  });
  ASSERT_EQ(probe.wait_for(std::chrono::seconds(20)), std::future_status::ready)
      << "the probe waits on the pipe";
  const ProbeFacts facts = probe.get();
  EXPECT_EQ(facts.duration, "2");
  ASSERT_EQ(facts.audioStreams.size(), 1u);
  EXPECT_EQ(facts.audioStreams[0].codec, "pcm_s16le");
}

TEST(SourceFileTest, RefusesWhatIsNoRegularFileWithoutWaitingOrOpeningIt) {
  test::TempDir dir;
  fs::create_directory(dir / "folder.wav");
  ASSERT_EQ(mkfifo((dir / "pipe.wav").c_str(), 0644), 0);
  test::WriteFileBytes(dir / "file.wav", "bytes");
  fs::create_symlink(dir / "gone.wav", dir / "dangling.wav");
  struct Case {
    fs::path path;
    SourceFile::Problem problem;
  } const cases[] = {
      {dir / "gone.wav", SourceFile::Problem::kGone},
      {dir / "dangling.wav", SourceFile::Problem::kGone},
      {dir / "missing" / "a.wav", SourceFile::Problem::kGone},
      {dir / "file.wav" / "a.wav", SourceFile::Problem::kGone},
      {dir / "folder.wav", SourceFile::Problem::kFolder},
      {dir / "pipe.wav", SourceFile::Problem::kNotAFile},  // opening it would wait for a writer
      {"/dev/null", SourceFile::Problem::kNotAFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    SourceFile::Refusal refusal;
    EXPECT_FALSE(SourceFile::Open(c.path.string(), refusal));
    EXPECT_EQ(refusal.problem, c.problem);
    EXPECT_FALSE(refusal.reason.empty());
  }
  if (geteuid() != 0) {  // root reads any file
    chmod((dir / "file.wav").c_str(), 0);
    SourceFile::Refusal refusal;
    EXPECT_FALSE(SourceFile::Open((dir / "file.wav").string(), refusal));
    EXPECT_EQ(refusal.problem, SourceFile::Problem::kUnreadable);
    EXPECT_EQ(refusal.reason, "Permission denied");
  }
}

}  // namespace
}  // namespace veq
