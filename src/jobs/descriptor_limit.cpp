#include "jobs/descriptor_limit.h"

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace veq {

namespace {

// Kept free for everything else the program opens: its own files, the terminal, the toolkit.
constexpr rlim_t kReserved = 32;

// The descriptors this process has open now (the listing's own included).
rlim_t OpenDescriptors() {
  std::error_code error;
  rlim_t count = 0;
  for (std::filesystem::directory_iterator entry("/proc/self/fd", error), end;
       !error && entry != end; entry.increment(error)) {
    ++count;
  }
  return error ? kReserved : count;
}

}  // namespace

void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

int RendersTheDescriptorsAllow() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1 << 20;
  const rlim_t used = OpenDescriptors() + kReserved;
  if (limit.rlim_cur <= used) return 1;
  const rlim_t renders = (limit.rlim_cur - used) / kDescriptorsPerRender;
  return static_cast<int>(std::clamp<rlim_t>(renders, 1, 1 << 20));
}

}  // namespace veq
