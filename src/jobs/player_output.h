#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veq {

// What the program reads from the player's output, chunk by chunk, lines cut anywhere:
// ffplay rewrites one status line ("  12.34 M-A:  0.000 fd=   0 aq=  ...  \r") while it
// plays, whose first number is the position being heard in seconds ("nan" before the
// sound starts); every other line is a message.
class PlayerOutput {
 public:
  // A chunk of the output; the empty chunk marks its end.
  void Add(std::string_view chunk);

  // The position of the latest status line that gave one.
  std::optional<double> Position() const { return position_; }
  // A status line has given a position: the player has played.
  bool Played() const { return position_.has_value(); }
  // A status line has come, with a position or not: ffplay writes the first once it has
  // shown its window.
  bool StatusShown() const { return statusShown_; }
  // The latest non-empty line that is not a status line.
  const std::string& LastMessage() const { return lastMessage_; }
  // The empty chunk has come.
  bool Ended() const { return ended_; }

 private:
  void ReadLine(std::string_view line);

  std::string pending_;  // the part of a line read so far
  std::optional<double> position_;
  bool statusShown_ = false;
  std::string lastMessage_;
  bool ended_ = false;
};

}  // namespace veq
