#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veq {

// A ZeroMQ channel to the azmq filter of one player, which answers each command with one
// reply ("0 Success", or an error number and text). Nothing here ever waits: commands are
// queued and go out as soon as the player listens (also when it binds its address after
// the connect), replies are picked up when asked for, and closing drops whatever is still
// queued. The channel also tells when the filter took the connection and when it dropped
// it: the player sets its filters up anew (and with them the azmq filter, which binds the
// address again) at its start and at every seek, and a new filter knows nothing of the
// commands the last one took. Not for use from several threads.
class LiveLink {
 public:
  // Nothing when ZeroMQ cannot set up the channel.
  static std::unique_ptr<LiveLink> Connect(const std::string& endpoint);
  ~LiveLink();
  LiveLink(const LiveLink&) = delete;
  LiveLink& operator=(const LiveLink&) = delete;

  // Queues one command; false when it could not be queued.
  bool Send(std::string_view command);
  // The replies that have arrived, oldest first.
  std::vector<std::string> TakeReplies();

  // What became of the connection since the last call, oldest first.
  enum class Change { kConnected, kDisconnected };
  std::vector<Change> TakeChanges();

 private:
  LiveLink(void* context, void* socket, void* monitor)
      : context_(context), socket_(socket), monitor_(monitor) {}

  void* context_;
  void* socket_;
  void* monitor_;  // the receiving end of the socket's connection events
};

}  // namespace veq
