#pragma once

#include <memory>
#include <string>

namespace veq {

// The ZeroMQ address of one player: a socket file in a fresh folder that only this user can
// enter, made in the user's runtime folder ($XDG_RUNTIME_DIR) when that is private to the
// user, else in the temporary folder. The folder and the socket file the player leaves in
// it are removed with the object; nothing else is ever touched.
class PlayerAddress {
 public:
  // Nothing when no such folder can be made, or its path is too long for a socket.
  static std::unique_ptr<PlayerAddress> Create();
  ~PlayerAddress();
  PlayerAddress(const PlayerAddress&) = delete;
  PlayerAddress& operator=(const PlayerAddress&) = delete;

  const std::string& Folder() const { return folder_; }
  // "ipc://<folder>/player"
  std::string Endpoint() const { return "ipc://" + socketFile_; }

 private:
  explicit PlayerAddress(std::string folder);

  const std::string folder_;
  const std::string socketFile_;
};

}  // namespace veq
