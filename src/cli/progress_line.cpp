#include "cli/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "jobs/output_readers.h"

namespace veq {

namespace {

constexpr int kBarCells = 24;

std::string ClockText(int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

std::string Bar(double percent) {
  const int filled = static_cast<int>(percent / 100 * kBarCells);
  std::string bar;
  bar.reserve(kBarCells + 3);
  bar.append(1, '[').append(filled, '#').append(kBarCells - filled, '-').append("] ");
  return bar;
}

void WriteAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace

ProgressLine::ProgressLine(int fd) : fd_(fd), enabled_(isatty(fd) == 1) {
  winsize size{};
  if (enabled_ && ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) columns_ = size.ws_col;
}

void ProgressLine::Show(const std::string& name, std::optional<int> duration, int seconds) {
  if (!enabled_) return;
  std::string text;
  if (duration && *duration > 0) {
    const double percent = std::min(100.0, 100.0 * seconds / *duration);
    text = Bar(percent);
    text.append(FormatProgressPercent(percent)).append(1, '%');
  } else {
    text = "[rendering] " + ClockText(seconds);
  }
  text += "  " + name;
  Draw(text);
}

void ProgressLine::ShowBatch(int ended, int total, double fraction,
                             const std::vector<Running>& running) {
  if (!enabled_) return;
  std::string text = Bar(100 * std::clamp(fraction, 0.0, 1.0));
  text.append(std::to_string(ended)).append(1, '/').append(std::to_string(total)).append(" done");
  for (const Running& render : running) {
    text.append("  ").append(render.name).append(1, ' ');
    if (render.duration && *render.duration > 0) {
      const int percent =
          static_cast<int>(std::min(100.0, 100.0 * render.seconds / *render.duration));
      text.append(std::to_string(percent)).append(1, '%');
    } else {
      text.append(ClockText(render.seconds));
    }
  }
  Draw(text);
}

void ProgressLine::Clear() {
  if (!enabled_ || shown_.empty()) return;
  std::string blank(1, '\r');
  blank.append(shown_.size(), ' ').append(1, '\r');
  WriteAll(fd_, blank);
  shown_.clear();
}

void ProgressLine::Draw(const std::string& text) {
  // One column short of the width, so the terminal never wraps the line.
  std::string line = text.substr(0, columns_ > 1 ? columns_ - 1 : 1);
  if (line == shown_) return;
  std::string padding(shown_.size() > line.size() ? shown_.size() - line.size() : 0, ' ');
  WriteAll(fd_, "\r" + line + padding);
  shown_ = std::move(line);
}

}  // namespace veq
