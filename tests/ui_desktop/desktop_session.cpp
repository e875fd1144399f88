#include "desktop_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace veq::test {
namespace {

namespace fs = std::filesystem;

// A child that ends with this process: its standard output to `outputFd` (or none), its
// standard error to `errorFile`, `keepFd` left open for it.
int Spawn(const std::vector<std::string>& argv, int outputFd, const fs::path& errorFile,
          int keepFd = -1) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  setpgid(0, 0);
  const int null = open("/dev/null", O_RDWR);
  dup2(null, STDIN_FILENO);
  dup2(outputFd >= 0 ? outputFd : null, STDOUT_FILENO);
  const int error = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  dup2(error >= 0 ? error : null, STDERR_FILENO);
  if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

// Reads from `fd` until a line has come or the time is up; the line without its end.
std::string ReadLine(int fd, int timeoutMs) {
  std::string text;
  QElapsedTimer clock;
  clock.start();
  while (text.find('\n') == std::string::npos) {
    const int left = timeoutMs - static_cast<int>(clock.elapsed());
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) break;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  const std::size_t end = text.find('\n');
  return end == std::string::npos ? std::string() : text.substr(0, end);
}

// Ends a child of the session and its process group, and reaps it.
void End(int pid) {
  if (pid <= 0) return;
  kill(-pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Runs a child to its end with the event loop running; its output, or nothing in time.
std::string RunWithEvents(const std::vector<std::string>& argv, const fs::path& errorFile,
                          int timeoutMs) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  const int pid = Spawn(argv, fds[1], errorFile);
  close(fds[1]);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  std::string output;
  QElapsedTimer clock;
  clock.start();
  bool exited = false;
  while (clock.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, n);
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      exited = true;
      while ((n = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, n);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  close(fds[0]);
  if (!exited) End(pid);
  return output;
}

const DesktopSession* current = nullptr;

}  // namespace

std::unique_ptr<DesktopSession> DesktopSession::Start(std::string& why) {
  std::unique_ptr<DesktopSession> session(new DesktopSession);
  char folder[] = "/tmp/veq-desktop-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    why = "no session folder";
    return nullptr;
  }
  session->folder_ = folder;
  const fs::path log = session->folder_ / "session.log";

  // The X server writes its display's number to the descriptor once it accepts clients.
  int xfd[2];
  if (pipe2(xfd, O_CLOEXEC) != 0) return nullptr;
  session->xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(xfd[1]), "-screen", "0",
                          "1600x1000x24", "-nolisten", "tcp"},
                         -1, log, xfd[1]);
  close(xfd[1]);
  const std::string number = ReadLine(xfd[0], 15000);
  close(xfd[0]);
  if (number.empty()) {
    why = "Xvfb did not start (see " + log.string() + ")";
    return nullptr;
  }
  session->display_ = ":" + number;
  setenv("DISPLAY", session->display_.c_str(), 1);
  // The accessibility bus keeps its socket in the runtime folder, this session's own.
  setenv("XDG_RUNTIME_DIR", folder, 1);
  setenv("PYTHONDONTWRITEBYTECODE", "1", 1);

  int bfd[2];
  if (pipe2(bfd, O_CLOEXEC) != 0) return nullptr;
  session->bus_ = Spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                         "--print-address=" + std::to_string(bfd[1])},
                        -1, log, bfd[1]);
  close(bfd[1]);
  const std::string address = ReadLine(bfd[0], 15000);
  close(bfd[0]);
  if (address.empty()) {
    why = "the D-Bus session did not start (see " + log.string() + ")";
    return nullptr;
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

  // The client turns accessibility on, which starts the accessibility bus and the registry.
  int cfd[2];
  if (pipe2(cfd, O_CLOEXEC) != 0) return nullptr;
  session->client_ = Spawn({"/usr/bin/python3", ATSPI_CLIENT_SCRIPT}, cfd[1], log);
  close(cfd[1]);
  const std::string ready = ReadLine(cfd[0], 30000);
  close(cfd[0]);
  if (ready != "ready") {
    why = "the accessibility client did not attach (see " + log.string() + ")";
    return nullptr;
  }
  current = session.get();
  return session;
}

DesktopSession::~DesktopSession() {
  if (current == this) current = nullptr;
  End(client_);
  End(bus_);  // the accessibility bus and the registry end with the session's bus
  End(xvfb_);
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

std::vector<std::string> DesktopSession::Roles(const std::string& windowTitle) const {
  const std::string output =
      RunWithEvents({"/usr/bin/python3", ATSPI_CLIENT_SCRIPT, "roles", windowTitle},
                    folder_ / "roles.log", 60000);
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const DesktopSession& TheSession() {
  return *current;
}

}  // namespace veq::test
