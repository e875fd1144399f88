#include "support/other_users.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <vector>

namespace veq::test {

namespace {

// The names the swapper made itself, whose creation it sees too: few, and looked at without
// allocating (the swapper is a fork of a process that may have other threads).
struct OwnNames {
  static constexpr int kCount = 32;
  char names[kCount][NAME_MAX + 1] = {};
  int next = 0;

  void Add(const char* name) {
    std::strncpy(names[next], name, NAME_MAX);
    next = (next + 1) % kCount;
  }
  bool Take(const char* name) {
    for (auto& own : names) {
      if (own[0] != '\0' && std::strcmp(own, name) == 0) {
        own[0] = '\0';
        return true;
      }
    }
    return false;
  }
};

// The name the test makes in the folder to end the swapper: it has dealt with every name that
// appeared before it once it sees this one.
constexpr const char* kLastName = ".swapper-end";

// `spared` holds the spared names one after the other, each ended by a NUL, then one more NUL.
bool IsSpared(const char* spared, const char* name) {
  for (const char* at = spared; *at != '\0'; at += std::strlen(at) + 1) {
    if (std::strcmp(at, name) == 0) return true;
  }
  return false;
}

[[noreturn]] void SwapNames(const char* folder, const char* target, uid_t uid, gid_t gid,
                            const char* spared, int report) {
  if (setgroups(1, &gid) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(1);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const int watch = inotify_init1(IN_CLOEXEC);
  const int dir = open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (watch < 0 || dir < 0 || inotify_add_watch(watch, folder, IN_CREATE | IN_MOVED_TO) < 0) {
    _exit(1);
  }
  if (write(report, "r", 1) != 1) _exit(1);
  static OwnNames own;
  alignas(inotify_event) char events[8192];
  for (;;) {
    const ssize_t count = read(watch, events, sizeof events);
    if (count <= 0) {
      if (count < 0 && errno == EINTR) continue;
      _exit(1);
    }
    for (ssize_t at = 0; at < count;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->len != 0 && std::strcmp(event->name, kLastName) == 0) {
        if (write(report, "e", 1) != 1) _exit(1);
        _exit(0);
      }
      if (event->len == 0 || IsSpared(spared, event->name) || own.Take(event->name)) continue;
      // A folder can only go while it is empty.
      const bool removed = unlinkat(dir, event->name, 0) == 0 ||
                           (errno == EISDIR && unlinkat(dir, event->name, AT_REMOVEDIR) == 0);
      own.Add(event->name);
      const bool swapped = symlinkat(target, dir, event->name) == 0 && removed;
      if (write(report, swapped ? "s" : "t", 1) != 1) _exit(1);
    }
  }
}

bool WaitReadable(int fd, int milliseconds) {
  pollfd poll_fd{fd, POLLIN, 0};
  return poll(&poll_fd, 1, milliseconds) == 1;
}

}  // namespace

std::optional<OtherUserIds> FreeUserIds() {
  if (geteuid() != 0) return std::nullopt;
  OtherUserIds ids;
  std::vector<uid_t> users;
  for (uid_t uid = 61000; users.size() < 2 && uid < 62000; ++uid) {
    if (getpwuid(uid) == nullptr) users.push_back(uid);
  }
  gid_t group = 61000;
  while (group < 62000 && getgrgid(group) != nullptr) ++group;
  if (users.size() < 2 || group == 62000) return std::nullopt;
  ids.victim = users[0];
  ids.attacker = users[1];
  ids.group = group;
  return ids;
}

NameSwapper::NameSwapper(const std::filesystem::path& folder, const std::filesystem::path& target,
                         uid_t uid, gid_t gid, std::set<std::string> spared) {
  std::string sparedNames;
  for (const std::string& name : spared) sparedNames += name + '\0';
  sparedNames += '\0';
  const std::string folderText = folder.string();
  folder_ = folder;
  const std::string targetText = target.string();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    SwapNames(folderText.c_str(), targetText.c_str(), uid, gid, sparedNames.c_str(), fds[1]);
  }
  close(fds[1]);
  report_ = fds[0];
  if (pid_ < 0) return;
  char word = 0;
  ready_ = WaitReadable(report_, 5000) && read(report_, &word, 1) == 1 && word == 'r';
}

NameSwapper::~NameSwapper() {
  Stop();
  if (report_ >= 0) close(report_);
}

int NameSwapper::Stop() {
  if (pid_ <= 0) return swaps_;
  // The last name makes the swapper report every name before it and end; it is ended by force
  // should it not see that name in time.
  const std::filesystem::path last = folder_ / kLastName;
  const int made = open(last.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (made >= 0) close(made);
  bool ended = false;
  char words[256];
  while (!ended && WaitReadable(report_, made >= 0 ? 5000 : 0)) {
    const ssize_t count = read(report_, words, sizeof words);
    if (count <= 0) break;
    for (ssize_t i = 0; i < count; ++i) {
      tries_ += words[i] == 's' || words[i] == 't';
      swaps_ += words[i] == 's';
      ended = ended || words[i] == 'e';
    }
  }
  kill(pid_, SIGKILL);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (made >= 0) unlink(last.c_str());
  return swaps_;
}

bool RefuseUnnamedFiles() {
#if defined(__x86_64__)
  constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
  return false;
#endif
  // O_TMPFILE without the O_DIRECTORY it carries; the flags are the third argument of openat,
  // whose low half is enough.
  constexpr unsigned kUnnamed = O_TMPFILE & ~O_DIRECTORY;
  constexpr unsigned kFlagsLow = offsetof(seccomp_data, args) + 2 * sizeof(__u64);
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kFlagsLow),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamed, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace veq::test
