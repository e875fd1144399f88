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
// queued. Not for use from several threads.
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

 private:
  LiveLink(void* context, void* socket) : context_(context), socket_(socket) {}

  void* context_;
  void* socket_;
};

}  // namespace veq
