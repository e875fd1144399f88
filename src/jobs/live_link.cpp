#include "jobs/live_link.h"

#include <zmq.h>

namespace veq {
namespace {

// How soon a connect that found no listener tries again: the player binds its address
// only once it has opened the source and set up its filters.
constexpr int kReconnectMs = 10;

bool SetOption(void* socket, int option, int value) {
  return zmq_setsockopt(socket, option, &value, sizeof value) == 0;
}

}  // namespace

std::unique_ptr<LiveLink> LiveLink::Connect(const std::string& endpoint) {
  void* context = zmq_ctx_new();
  if (context == nullptr) return nullptr;
  // A dealer talks to the filter's reply socket without the strict send-receive turns of
  // a request socket, so a reply that is late or never comes blocks nothing. The empty
  // frame in front of each message is the envelope the reply socket expects.
  void* socket = zmq_socket(context, ZMQ_DEALER);
  if (socket == nullptr || !SetOption(socket, ZMQ_LINGER, 0) ||
      !SetOption(socket, ZMQ_RECONNECT_IVL, kReconnectMs) ||
      zmq_connect(socket, endpoint.c_str()) != 0) {
    if (socket != nullptr) zmq_close(socket);
    zmq_ctx_term(context);
    return nullptr;
  }
  return std::unique_ptr<LiveLink>(new LiveLink(context, socket));
}

LiveLink::~LiveLink() {
  zmq_close(socket_);
  // With no linger this returns at once; it ends ZeroMQ's threads of this channel.
  zmq_ctx_term(context_);
}

bool LiveLink::Send(std::string_view command) {
  if (zmq_send(socket_, "", 0, ZMQ_SNDMORE | ZMQ_DONTWAIT) != 0) return false;
  // The second part of a message always goes where the first went.
  return zmq_send(socket_, command.data(), command.size(), ZMQ_DONTWAIT) >= 0;
}

std::vector<std::string> LiveLink::TakeReplies() {
  std::vector<std::string> replies;
  for (;;) {
    // The reply is the last part of the message, after the envelope's empty frame.
    std::string last;
    bool more = true;
    bool received = false;
    while (more) {
      zmq_msg_t part;
      zmq_msg_init(&part);
      if (zmq_msg_recv(&part, socket_, received ? 0 : ZMQ_DONTWAIT) < 0) {
        zmq_msg_close(&part);
        break;
      }
      received = true;
      last.assign(static_cast<const char*>(zmq_msg_data(&part)), zmq_msg_size(&part));
      more = zmq_msg_more(&part) != 0;
      zmq_msg_close(&part);
    }
    if (!received) break;
    replies.push_back(std::move(last));
  }
  return replies;
}

}  // namespace veq
