#include "jobs/player_address.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace veq {
namespace {

constexpr const char* kSocketName = "/player";

// A runtime folder counts only when it is this user's own and closed to everyone else.
bool IsPrivateFolder(const std::string& path) {
  struct stat info;
  return !path.empty() && path.front() == '/' && lstat(path.c_str(), &info) == 0 &&
         S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

std::vector<std::string> BaseFolders() {
  std::vector<std::string> bases;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && IsPrivateFolder(runtime)) {
    bases.emplace_back(runtime);
  }
  const char* temporary = std::getenv("TMPDIR");
  bases.emplace_back(temporary && temporary[0] == '/' ? temporary : "/tmp");
  if (bases.back() != "/tmp") bases.emplace_back("/tmp");
  return bases;
}

// mkdtemp makes the folder with mode 0700 under a name no one else has.
std::optional<std::string> MakePrivateFolder(std::string base) {
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::size_t socketLimit = sizeof(sockaddr_un::sun_path) - 1;
  std::string path = base + "/veltrano-eq-XXXXXX";
  if (path.size() + std::string_view(kSocketName).size() > socketLimit) return std::nullopt;
  if (mkdtemp(path.data()) == nullptr) return std::nullopt;
  return path;
}

}  // namespace

std::unique_ptr<PlayerAddress> PlayerAddress::Create() {
  for (const std::string& base : BaseFolders()) {
    if (std::optional<std::string> folder = MakePrivateFolder(base)) {
      return std::unique_ptr<PlayerAddress>(new PlayerAddress(std::move(*folder)));
    }
  }
  return nullptr;
}

PlayerAddress::PlayerAddress(std::string folder)
    : folder_(std::move(folder)), socketFile_(folder_ + kSocketName) {}

PlayerAddress::~PlayerAddress() {
  // ZeroMQ leaves the socket file behind when the player ends; only a socket is removed.
  struct stat info;
  if (lstat(socketFile_.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) unlink(socketFile_.c_str());
  rmdir(folder_.c_str());
}

}  // namespace veq
