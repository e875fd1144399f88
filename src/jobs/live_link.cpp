#include "jobs/live_link.h"

#include <zmq.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace veq {
namespace {

// How soon a connect that found no listener tries again: the player binds its address
// only once it has opened the source and set up its filters.
constexpr int kReconnectMs = 10;

bool SetOption(void* socket, int option, int value) {
  return zmq_setsockopt(socket, option, &value, sizeof value) == 0;
}

// An in-process address of its own for each channel's connection events.
std::string MonitorAddress() {
  static std::atomic<unsigned> next{0};
  return "inproc://veltrano-live-link-" + std::to_string(next++);
}

// Receives one whole message without waiting; its parts, or nothing when none has come.
std::vector<std::string> ReceiveMessage(void* socket) {
  std::vector<std::string> parts;
  bool more = true;
  while (more) {
    zmq_msg_t part;
    zmq_msg_init(&part);
    // The parts of a message arrive together: only the first may be missing.
    if (zmq_msg_recv(&part, socket, parts.empty() ? ZMQ_DONTWAIT : 0) < 0) {
      zmq_msg_close(&part);
      break;
    }
    parts.emplace_back(static_cast<const char*>(zmq_msg_data(&part)), zmq_msg_size(&part));
    more = zmq_msg_more(&part) != 0;
    zmq_msg_close(&part);
  }
  return parts;
}

}  // namespace

std::unique_ptr<LiveLink> LiveLink::Connect(const std::string& endpoint) {
  void* context = zmq_ctx_new();
  if (context == nullptr) return nullptr;
  // A dealer talks to the filter's reply socket without the strict send-receive turns of
  // a request socket, so a reply that is late or never comes blocks nothing. The empty
  // frame in front of each message is the envelope the reply socket expects.
  void* socket = zmq_socket(context, ZMQ_DEALER);
  void* monitor = nullptr;
  const std::string monitorAddress = MonitorAddress();
  const bool ready = socket != nullptr && SetOption(socket, ZMQ_LINGER, 0) &&
                     SetOption(socket, ZMQ_RECONNECT_IVL, kReconnectMs) &&
                     zmq_socket_monitor(socket, monitorAddress.c_str(),
                                        ZMQ_EVENT_CONNECTED | ZMQ_EVENT_DISCONNECTED) == 0 &&
                     (monitor = zmq_socket(context, ZMQ_PAIR)) != nullptr &&
                     SetOption(monitor, ZMQ_LINGER, 0) &&
                     zmq_connect(monitor, monitorAddress.c_str()) == 0 &&
                     zmq_connect(socket, endpoint.c_str()) == 0;
  if (!ready) {
    if (monitor != nullptr) zmq_close(monitor);
    if (socket != nullptr) zmq_close(socket);
    zmq_ctx_term(context);
    return nullptr;
  }
  return std::unique_ptr<LiveLink>(new LiveLink(context, socket, monitor));
}

LiveLink::~LiveLink() {
  zmq_close(monitor_);
  // Closing the watched socket also closes the sending end of its events.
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
  // The reply is the last part of the message, after the envelope's empty frame.
  for (std::vector<std::string> parts; !(parts = ReceiveMessage(socket_)).empty();) {
    replies.push_back(std::move(parts.back()));
  }
  return replies;
}

std::vector<LiveLink::Change> LiveLink::TakeChanges() {
  std::vector<Change> changes;
  // An event is a number of 16 bits and a value of 32, then the address it concerns.
  for (std::vector<std::string> parts; !(parts = ReceiveMessage(monitor_)).empty();) {
    std::uint16_t event = 0;
    if (parts.front().size() < sizeof event) continue;
    std::memcpy(&event, parts.front().data(), sizeof event);
    if (event == ZMQ_EVENT_CONNECTED) changes.push_back(Change::kConnected);
    if (event == ZMQ_EVENT_DISCONNECTED) changes.push_back(Change::kDisconnected);
  }
  return changes;
}

}  // namespace veq
