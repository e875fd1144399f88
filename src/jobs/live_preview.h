#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tool_item.h"
#include "jobs/tool_lines.h"

namespace veq {

class LiveLink;
class PlayerAddress;

// The azmq filter that receives the live commands at a ZeroMQ endpoint ("ipc:///run/..."),
// escaped for the option and for the filter graph, so any path stays one value.
std::string AzmqFilter(std::string_view endpoint);

// The live side of one player: the filters that go first in its -af item, the azmq filter
// bound to a private address and a filter that cuts the sound into small frames, and the
// channel to the azmq filter. Every change of the settings is handed over as the -af item
// the settings now give, in its parts; the values that differ from what the player runs go
// to it as commands, addressed by the places of the filters in the item the player was
// actually given. Nothing here waits for the player.
//
// ffplay sets its filters up from its -af item more than once: when it opens the source,
// again as the first sound comes out of the decoder (that first set never filters a
// frame), and at every seek. Each new azmq filter binds the address anew and knows nothing
// of the commands its predecessor took, so each new connection of the channel is a player
// running the item it was started with: it is sent every value that differs from what the
// settings give now. Nothing is sent while no filter is connected.
class LivePreview {
 public:
  using Clock = std::chrono::steady_clock;
  // How long a command may wait for its reply while the player plays on.
  static constexpr std::chrono::milliseconds kReplyLimit{500};

  // Nothing when no private address or no channel can be set up.
  static std::unique_ptr<LivePreview> Create();
  ~LivePreview();
  LivePreview(const LivePreview&) = delete;
  LivePreview& operator=(const LivePreview&) = delete;

  // What goes first in the player's -af item: "azmq=bind_address=...,asetnsamples=...", two
  // filters.
  const std::string& LeadingFilters() const { return leadingFilters_; }
  static constexpr int kLeadingFilterCount = 2;
  const PlayerAddress& Address() const { return *address_; }

  // The player is started with this whole -af item.
  void PlayerStarts(const PreviewItem& item);
  // The -af item the settings give now. Sends one command per value that differs from what
  // the player runs; false when the change needs a new player: the filters themselves
  // changed (the low cut switched, a band left out, other filters in front), not only their
  // values.
  bool Follow(const PreviewItem& item);
  // The position the player's status last showed, in seconds.
  void PlayerAt(std::optional<double> position) { position_ = position; }
  // The player's output has ended: from now on nothing is sent to it.
  void PlayerEnded() { ended_ = true; }

  // Picks up what has arrived: the connections the player's filters took or dropped, and
  // the replies.
  void ReadReplies();
  // A change has waited kReplyLimit for the player's answer (sent and unanswered, or not
  // sent as no filter of the player took the channel), and the player has played on
  // meanwhile (a paused player takes no commands).
  bool ReplyOverdue(Clock::time_point now) const;
  int CommandsSent() const { return commandsSent_; }
  int RepliesRead() const { return repliesRead_; }
  // How often a filter of the player took the channel.
  int Connections() const { return connections_; }
  const std::string& LastReply() const { return lastReply_; }
  // The first command the player refused since the last call, with its reply
  // ("Parsed_equalizer_5 g 3: 22 Invalid argument").
  std::optional<std::string> TakeRefusal();

  // Whether a player's output says that it could not set up the azmq filter: a build of the
  // tools without ZeroMQ, or an address it could not bind.
  static bool FilterRefused(std::string_view output);

 private:
  LivePreview(std::unique_ptr<PlayerAddress> address, std::unique_ptr<LiveLink> link);
  // Sends what the connected filter runs differently from what is wanted.
  void SendDifference();

  // When the player began to lag behind the settings, and where it was then.
  struct Moment {
    Clock::time_point time;
    std::optional<double> position;
  };
  // The player is behind the settings from now on, unless it already was.
  void Behind();

  std::unique_ptr<PlayerAddress> address_;
  std::unique_ptr<LiveLink> link_;
  std::string leadingFilters_;
  PreviewItem started_;                 // the item the player was given
  std::string item_;                    // the text of the -af item the settings give
  ToolItem wanted_;                     // its tool item
  ToolItem playing_;                    // what the connected azmq filter's chain runs
  std::deque<std::string> unanswered_;  // commands sent and not answered yet, in order
  std::optional<Moment> behindSince_;   // the player has not confirmed every change since
  bool connected_ = false;
  int connections_ = 0;
  int commandsSent_ = 0;
  int repliesRead_ = 0;
  std::string lastReply_;
  std::optional<std::string> refusal_;
  std::optional<double> position_;
  bool ended_ = false;
};

}  // namespace veq
