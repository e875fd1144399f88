#include "jobs/program_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/scoped_variable.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFolderTest, TheExecutablesFolderUnlessTheVariableNamesAnother) {
  const test::ScopedVariable restore(kProgramFolderVariable, nullptr);
  const std::string own = ProgramFolder();
  EXPECT_EQ(fs::path(own), fs::canonical("/proc/self/exe").parent_path());
  EXPECT_NE(own.back(), '/');

  setenv(kProgramFolderVariable, "/tmp/veq-folder//", 1);
  EXPECT_EQ(ProgramFolder(), "/tmp/veq-folder");
  setenv(kProgramFolderVariable, "relative/place", 1);
  EXPECT_EQ(fs::path(ProgramFolder()), fs::current_path() / "relative/place");
  setenv(kProgramFolderVariable, "", 1);
  EXPECT_EQ(ProgramFolder(), own) << "an empty variable counts as unset";
  unsetenv(kProgramFolderVariable);
  EXPECT_EQ(ProgramFolder(), own);
}

}  // namespace
}  // namespace veq
