#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/filter_item.h"

namespace veq {

class LiveLink;
class PlayerAddress;

// The live side of one player: the filters that go first in its -af item, the azmq filter
// bound to a private address and a filter that cuts the sound into small frames, and the
// channel to the azmq filter. Every change of the settings is handed over as
// the -af item the settings now give; the values that differ from what the player runs go
// to it at once as commands, addressed by the places of the filters in the item the player
// was actually given. Nothing here waits for the player.
class LivePreview {
 public:
  // Nothing when no private address or no channel can be set up.
  static std::unique_ptr<LivePreview> Create();
  ~LivePreview();
  LivePreview(const LivePreview&) = delete;
  LivePreview& operator=(const LivePreview&) = delete;

  // What goes first in the player's -af item: "azmq=bind_address=...,asetnsamples=...".
  const std::string& LeadingFilters() const { return leadingFilters_; }
  const PlayerAddress& Address() const { return *address_; }

  // The player is started with this whole -af item.
  void PlayerStarts(const std::string& item);
  // The -af item the settings give now. Sends one command per value that differs from what
  // the player runs; false when the change needs a new player: the filters themselves
  // changed (the low cut switched, a band left out), not only their values.
  bool Follow(const std::string& item);
  // The player's output has ended: from now on nothing is sent to it.
  void PlayerEnded() { ended_ = true; }

  // Picks up the replies that have arrived.
  void ReadReplies();
  int CommandsSent() const { return commandsSent_; }
  int RepliesRead() const { return repliesRead_; }
  const std::string& LastReply() const { return lastReply_; }
  // The first command the player refused since the last call, with its reply
  // ("Parsed_equalizer_5 g 3: 22 Invalid argument").
  std::optional<std::string> TakeRefusal();

  // Whether a player's output says that it could not set up the azmq filter: a build of the
  // tools without ZeroMQ, or an address it could not bind.
  static bool FilterRefused(std::string_view output);

 private:
  LivePreview(std::unique_ptr<PlayerAddress> address, std::unique_ptr<LiveLink> link);

  std::unique_ptr<PlayerAddress> address_;
  std::unique_ptr<LiveLink> link_;
  std::string leadingFilters_;
  std::string item_;                    // the -af item the player runs now
  std::vector<ItemFilter> playing_;     // its filters
  std::deque<std::string> unanswered_;  // commands sent and not answered yet, in order
  int commandsSent_ = 0;
  int repliesRead_ = 0;
  std::string lastReply_;
  std::optional<std::string> refusal_;
  bool ended_ = false;
};

}  // namespace veq
