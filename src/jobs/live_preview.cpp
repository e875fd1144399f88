#include "jobs/live_preview.h"

#include <utility>

#include "jobs/live_link.h"
#include "jobs/player_address.h"

namespace veq {
namespace {

constexpr std::string_view kSuccess = "0 Success";

// ffplay filters the sound before it queues it for playing, nine frames deep, and a frame is
// as long as the source's packets (often 1024 or 2048 samples): a change made to the
// filters is heard about 0.28 s later. Frames of 256 samples halve that; the sound itself is
// the same, only cut finer, and the last frame is not padded.
constexpr std::string_view kSmallFrames = "asetnsamples=n=256:p=0";

std::string Escaped(std::string_view text, std::string_view special) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    if (special.find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

std::string AzmqFilter(std::string_view endpoint) {
  // The option's value must keep its ':' from the option parser, and what that parser
  // reads must come through the filter graph parser whole.
  return "azmq=bind_address=" + Escaped(Escaped(endpoint, "\\':"), "\\'[],;");
}

std::unique_ptr<LivePreview> LivePreview::Create() {
  std::unique_ptr<PlayerAddress> address = PlayerAddress::Create();
  if (!address) return nullptr;
  // Connected before the player starts: commands wait in the channel until it listens.
  std::unique_ptr<LiveLink> link = LiveLink::Connect(address->Endpoint());
  if (!link) return nullptr;
  return std::unique_ptr<LivePreview>(new LivePreview(std::move(address), std::move(link)));
}

LivePreview::LivePreview(std::unique_ptr<PlayerAddress> address, std::unique_ptr<LiveLink> link)
    : address_(std::move(address)),
      link_(std::move(link)),
      leadingFilters_(AzmqFilter(address_->Endpoint()) + "," + std::string(kSmallFrames)) {}

// The channel closes before its address is removed.
LivePreview::~LivePreview() {
  link_.reset();
  address_.reset();
}

void LivePreview::PlayerStarts(const PreviewItem& item) {
  item_ = PreviewItemText(item);
  started_ = item;
  wanted_ = item.tool;
  playing_ = item.tool;
}

bool LivePreview::Follow(const PreviewItem& item) {
  if (ended_) return true;
  std::string text = PreviewItemText(item);
  if (text == item_) return true;
  // Values only: the chain the player was started with must still hold it.
  if (item.leadingFilters != started_.leadingFilters ||
      !LiveCommands(started_.tool, item.tool, started_.leadingFilterCount)) {
    return false;
  }
  item_ = std::move(text);
  wanted_ = item.tool;
  Behind();
  if (connected_) SendDifference();
  ReadReplies();
  return true;
}

void LivePreview::Behind() {
  if (!behindSince_) behindSince_ = Moment{Clock::now(), position_};
}

void LivePreview::SendDifference() {
  const std::optional<std::vector<std::string>> commands =
      LiveCommands(playing_, wanted_, started_.leadingFilterCount);
  if (!commands) return;
  for (const std::string& command : *commands) {
    if (!link_->Send(command)) continue;
    unanswered_.push_back(command);
    ++commandsSent_;
  }
  playing_ = wanted_;
}

void LivePreview::ReadReplies() {
  for (const LiveLink::Change change : link_->TakeChanges()) {
    // Commands on a dropped connection get no reply; a new one reaches new filters, set up
    // from the item the player was started with.
    unanswered_.clear();
    connected_ = change == LiveLink::Change::kConnected;
    playing_ = started_.tool;
    if (!SameForTools(wanted_, started_.tool)) Behind();
    if (!connected_) continue;
    ++connections_;
    if (!ended_) SendDifference();
  }
  // The filter answers the commands one by one, in the order they were sent.
  for (std::string& reply : link_->TakeReplies()) {
    ++repliesRead_;
    if (!unanswered_.empty()) {
      if (reply != kSuccess && !refusal_) refusal_ = unanswered_.front() + ": " + reply;
      unanswered_.pop_front();
    }
    lastReply_ = std::move(reply);
  }
  // Every change answered, a refusal too: the player is where the settings are.
  if (connected_ && unanswered_.empty() && SameForTools(playing_, wanted_)) behindSince_.reset();
}

bool LivePreview::ReplyOverdue(Clock::time_point now) const {
  if (ended_ || !behindSince_ || !position_) return false;
  // A quarter of a second played: the player has filtered several frames since.
  constexpr double kPlayedOn = 0.25;
  return now - behindSince_->time >= kReplyLimit &&
         (!behindSince_->position || *position_ >= *behindSince_->position + kPlayedOn);
}

std::optional<std::string> LivePreview::TakeRefusal() {
  return std::exchange(refusal_, std::nullopt);
}

bool LivePreview::FilterRefused(std::string_view output) {
  // The filter graph's words for a filter it does not know, and the prefix of whatever
  // the azmq filter itself reports (its bind failing, for one).
  return output.find("No such filter: 'azmq'") != std::string_view::npos ||
         output.find("[Parsed_azmq_0 @") != std::string_view::npos;
}

}  // namespace veq
