#include "support/audio_tools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace veq::test {

ToolResult RunTool(const std::vector<std::string>& argv) {
  ToolResult result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc == 0) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
      result.output.append(buf, static_cast<size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  close(fds[0]);
  return result;
}

void GenerateAudio(const std::filesystem::path& file, double seconds, const std::string& source,
                   int sample_rate) {
  ToolResult r = RunTool({"ffmpeg", "-hide_banner", "-nostdin", "-y", "-f", "lavfi", "-i",
                          source + ":sample_rate=" + std::to_string(sample_rate), "-t",
                          std::to_string(seconds), file.string()});
  if (r.exit_code != 0) throw std::runtime_error("ffmpeg could not generate audio: " + r.output);
}

std::optional<double> ProbeDurationSeconds(const std::filesystem::path& file) {
  ToolResult r = RunTool({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                          "default=noprint_wrappers=1:nokey=1", file.string()});
  if (r.exit_code != 0) return std::nullopt;
  char* end = nullptr;
  double d = std::strtod(r.output.c_str(), &end);
  if (end == r.output.c_str()) return std::nullopt;
  return d;
}

std::optional<double> RmsLevelDb(const std::filesystem::path& file, const std::string& filter) {
  std::string chain = filter.empty() ? "astats=measure_perchannel=none"
                                     : filter + ",astats=measure_perchannel=none";
  ToolResult r = RunTool(
      {"ffmpeg", "-hide_banner", "-nostdin", "-i", file.string(), "-af", chain, "-f", "null", "-"});
  if (r.exit_code != 0) return std::nullopt;
  const std::string key = "RMS level dB: ";
  auto pos = r.output.rfind(key);
  if (pos == std::string::npos) return std::nullopt;
  return std::strtod(r.output.c_str() + pos + key.size(), nullptr);
}

std::optional<double> PeakLevelDb(const std::filesystem::path& file, const std::string& filter) {
  const std::string peak = "astats=measure_perchannel=none:measure_overall=Peak_level";
  ToolResult r = RunTool({"ffmpeg", "-hide_banner", "-nostdin", "-i", file.string(), "-af",
                          filter.empty() ? peak : filter + "," + peak, "-f", "null", "-"});
  if (r.exit_code != 0) return std::nullopt;
  const std::string key = "Peak level dB: ";
  auto pos = r.output.rfind(key);
  if (pos == std::string::npos) return std::nullopt;
  return std::strtod(r.output.c_str() + pos + key.size(), nullptr);
}

}  // namespace veq::test
