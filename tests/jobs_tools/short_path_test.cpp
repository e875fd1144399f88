#include "jobs/short_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace veq {
namespace {

TEST(ShortPathTest, AbsolutePathOfAnExistingFileElseEmpty) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "a b.wav", "x");
  EXPECT_EQ(GetShortPath((dir / "a b.wav").string()), (dir / "a b.wav").string());
  EXPECT_EQ(GetShortPath((dir / "missing.wav").string()), "");
  EXPECT_EQ(GetShortPath(""), "");

  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(GetShortPath("a b.wav"), (dir / "a b.wav").string());
  test::WriteFileBytes(dir / "-lead.wav", "x");
  EXPECT_EQ(GetShortPath("-lead.wav").front(), '/') << "never starts with a dash";
  std::filesystem::current_path(old);
}

TEST(ShortPathTest, SameFileThroughLinksAndSpellings) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "src.wav", "x");
  test::WriteFileBytes(dir / "other.wav", "x");
  std::filesystem::create_directory(dir / "sub");
  std::filesystem::create_symlink(dir / "src.wav", dir / "link.wav");
  std::filesystem::create_hard_link(dir / "src.wav", dir / "hard.wav");
  const std::string src = (dir / "src.wav").string();
  EXPECT_TRUE(IsSameFile(src, (dir / "link.wav").string()));
  EXPECT_TRUE(IsSameFile(src, (dir / "hard.wav").string()));
  EXPECT_TRUE(IsSameFile(src, (dir / "sub" / ".." / "src.wav").string()));
  EXPECT_FALSE(IsSameFile(src, (dir / "other.wav").string()));
  EXPECT_FALSE(IsSameFile(src, (dir / "missing.wav").string()));
}

}  // namespace
}  // namespace veq
