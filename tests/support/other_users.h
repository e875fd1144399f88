#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace veq::test {

// Ids that no account or group of this machine uses, for acting as other local users: the
// system needs no entry to run a process under them, so nothing is left to clean up. Nothing
// when this process may not change its user (not root).
struct OtherUserIds {
  uid_t victim = 0;
  uid_t attacker = 0;
  gid_t group = 0;  // a group both belong to
};
std::optional<OtherUserIds> FreeUserIds();

// A process of another user in a folder that user may write: every name that appears in the
// folder (but the spared ones and its own) is at once replaced by a symbolic link to `target`,
// as someone lying in wait for a program's temporary files would do it. It watches the folder
// through inotify, so it acts within microseconds of the name's creation.
class NameSwapper {
 public:
  NameSwapper(const std::filesystem::path& folder, const std::filesystem::path& target, uid_t uid,
              gid_t gid, std::set<std::string> spared);
  ~NameSwapper();
  NameSwapper(const NameSwapper&) = delete;
  NameSwapper& operator=(const NameSwapper&) = delete;

  // Whether the process watches the folder.
  bool Ready() const { return ready_; }
  // Ends the process once it has dealt with every name that appeared so far; returns how many
  // names it swapped.
  int Stop();
  // How many names it tried to swap, once stopped.
  int Tries() const { return tries_; }

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int report_ =
      -1;  // 'r' once it watches, one byte per name ('s' swapped, 't' tried), 'e' at the end
  bool ready_ = false;
  int swaps_ = 0;
  int tries_ = 0;
};

// Makes the kernel refuse unnamed files (open with O_TMPFILE fails with "Operation not
// supported") in this process and all it starts, as a file system without them does. For a
// forked child before its exec; async-signal-safe. False when the filter cannot be set.
bool RefuseUnnamedFiles();

}  // namespace veq::test
