#include "jobs/descriptor_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace veq {
namespace {

// What `check` says in a forked child whose descriptor limits are `soft` and `hard`, so that
// this process keeps its own.
bool InChildWithLimits(rlim_t soft, rlim_t hard, const std::function<bool()>& check) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit limit{soft, hard};
    _exit(setrlimit(RLIMIT_NOFILE, &limit) == 0 && check() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(DescriptorLimitTest, TheSoftLimitRisesToTheHardOne) {
  EXPECT_TRUE(InChildWithLimits(256, 2048, [] {
    RaiseDescriptorLimit();
    rlimit limit{};
    return getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur == 2048 &&
           limit.rlim_max == 2048;
  }));
}

// The renders that may run at once fit in the descriptors left, with each render's share, and
// there is always at least one.
TEST(DescriptorLimitTest, TheRendersAtOnceFitTheDescriptorsLeft) {
  for (const rlim_t limit : {rlim_t{1024}, rlim_t{4096}}) {
    SCOPED_TRACE(limit);
    EXPECT_TRUE(InChildWithLimits(limit, limit, [limit] {
      const int renders = RendersTheDescriptorsAllow();
      return renders >= static_cast<int>(limit / kDescriptorsPerRender) - 10 &&
             static_cast<rlim_t>(renders * kDescriptorsPerRender) <= limit - 32;
    }));
  }
  EXPECT_TRUE(InChildWithLimits(40, 40, [] { return RendersTheDescriptorsAllow() == 1; }));
}

}  // namespace
}  // namespace veq
