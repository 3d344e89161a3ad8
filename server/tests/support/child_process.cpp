// Child processes on posix_spawn: pipes and log files set up by file actions, so
// nothing runs between fork and exec in a test process full of threads.
#include "support/child_process.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts the leaderboard server, redis-server or another binary as a child process, waits until it
// is usable or has ended, and stops it again. Starts go through Spawn; waits go through WaitUntil,
// which also reaps the child, so a pid must not be signalled once it has reported an exit.
// ServerProcess learns its port from the child's stdout through a pipe, while RedisProcess picks a
// port first and pings it. Both objects own their child and terminate it when destroyed.
extern char** environ;

namespace nf::lb::testing {

namespace {

using Clock = std::chrono::steady_clock;
// Bounds the wait for readiness and also each wait in Terminate, so stopping a child that ignores
// the first signal can take up to 20 s.
constexpr auto kStartTimeout = std::chrono::seconds(10);

std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    // The tests say every setting themselves; an operator's NUMFALL_LB_* must not leak in.
    if (std::strncmp(*e, "NUMFALL_LB_", 11) != 0) env.emplace_back(*e);
  }
  // Added after the filter, so NUMFALL_LB_* settings that a test passes here do reach the child.
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The result borrows the strings' own buffers, so `strings` must stay alive and unchanged while it
// is in use. The closing nullptr is how posix_spawn finds the end of both arrays.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Spawns `argv[0]` with stdout to `stdoutFd` (or the log) and stderr to the log.
pid_t Spawn(std::vector<std::string> argv, const std::string& logPath, int stdoutFd,
            const std::vector<std::string>& extraEnv, std::string& error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order they are added: the log must be on descriptor 2 before the dup2
  // below can copy it to 1. Sharing one open file also shares its offset, so stdout and stderr do
  // not overwrite each other.
  posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (stdoutFd >= 0) {
    // dup2 leaves close-on-exec off on descriptor 1, so the child keeps this copy while the pipe's
    // original descriptors close at exec.
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  } else {
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
  }
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<std::string> env = Environment(extraEnv);
  auto args = Pointers(argv);
  auto envp = Pointers(env);
  pid_t pid = -1;
  // The path is used as given, with no search of PATH. The error code is the return value, not
  // errno.
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    error = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return -1;
  }
  return pid;
}

// Waits for the child to exit until `deadline`: its exit status, -1 for a signal,
// nothing if it is still running.
std::optional<int> WaitUntil(pid_t pid, Clock::time_point deadline) {
  while (true) {
    int status = 0;
    // The child is checked before the clock, so a deadline of "now" gives exactly one check
    // without blocking.
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r < 0) return -1;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int Terminate(pid_t pid, int signal = SIGTERM) {
  kill(pid, signal);
  if (auto status = WaitUntil(pid, Clock::now() + kStartTimeout)) return *status;
  kill(pid, SIGKILL);
  // SIGKILL cannot be caught; this wait is there to reap the child so that it does not stay a
  // zombie.
  WaitUntil(pid, Clock::now() + kStartTimeout);
  return -1;
}

// Reads the child's stdout until a line holding "listening on http://...:PORT".
// Sets `exited` when the child has ended (and been reaped) meanwhile.
int ReadListeningPort(int fd, pid_t pid, std::string& error, bool& exited) {
  const auto deadline = Clock::now() + kStartTimeout;
  std::string seen;
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // The short poll lets the loop turn to the exit check below even while the child prints
    // nothing.
    if (poll(&p, 1, 50) > 0) {
      char buf[256];
      const ssize_t n = read(fd, buf, sizeof buf);
      // End of file leaves `exited` false, so the caller still runs Terminate, which reaps the
      // child.
      if (n <= 0) break;
      seen.append(buf, static_cast<size_t>(n));
      const auto at = seen.find("listening on http://");
      // Waits for the end of that very line, since a read may stop inside the number: "80" of
      // "8080" must not be taken for the port.
      const auto eol = seen.find('\n', at == std::string::npos ? 0 : at);
      if (at != std::string::npos && eol != std::string::npos) {
        const auto colon = seen.rfind(':', seen.find(' ', at + 20));
        return std::atoi(seen.c_str() + colon + 1);
      }
    }
    if (auto status = WaitUntil(pid, Clock::now())) {
      exited = true;
      error = "the server exited with status " + std::to_string(*status) + "; ";
      break;
    }
  }
  // Appends, so an exit status noted above stays at the front of the message.
  error += "the server did not report a listening port; its stdout: " + seen;
  return -1;
}

// Commands in Redis's wire form, as many as `commands` holds; the first line of the
// last reply, or empty when the connection failed.
std::string SendRedis(int port, const std::vector<std::vector<std::string>>& commands) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval tv{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string line;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    for (const auto& args : commands) {
      // An array of length-prefixed strings: {"PING"} becomes "*1\r\n$4\r\nPING\r\n". Lengths
      // count bytes, so arguments may hold spaces or line breaks.
      std::string wire = "*" + std::to_string(args.size()) + "\r\n";
      for (const std::string& a : args) wire += "$" + std::to_string(a.size()) + "\r\n" + a + "\r\n";
      if (write(fd, wire.data(), wire.size()) != static_cast<ssize_t>(wire.size())) break;
      // Each reply is read before the next command is sent, and just its first line, so a command
      // that is not the last must have a one-line reply, as AUTH does.
      line.clear();
      char c = 0;
      while (read(fd, &c, 1) == 1 && c != '\n') line += c;
      if (!line.empty() && line.back() == '\r') line.pop_back();
    }
  }
  close(fd);
  return line;
}

bool AnswersPing(int port) {
  // A Redis with a password answers -NOAUTH: it is up all the same.
  const std::string reply = SendRedis(port, {{"PING"}});
  return reply == "+PONG" || reply.rfind("-NOAUTH", 0) == 0;
}

}  // namespace

const char* ServerBinary() { return NUMFALL_LB_SERVER_BIN; }

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/numfall-lb-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so `pattern` holds the real path
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = -1;
  // Binding with port 0 lets the system choose, and getsockname reads the choice back. Closing the
  // socket releases the port, so nothing reserves it for the caller.
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  close(fd);
  return port;
}

std::unique_ptr<ServerProcess> ServerProcess::Start(const std::vector<std::string>& args,
                                                    const std::string& logPath, std::string& error,
                                                    const std::vector<std::string>& extraEnv) {
  int fds[2];
  // Close-on-exec keeps other children, perhaps spawned by another thread, from inheriting the
  // write end and holding the pipe open.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = "pipe failed";
    return nullptr;
  }
  std::vector<std::string> argv{ServerBinary()};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.insert(argv.end(), {"--port", "0", "--bind", "127.0.0.1"});
  const pid_t pid = Spawn(argv, logPath, fds[1], extraEnv, error);
  // While the parent held its own write end, the child's exit would never show as end of file.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return nullptr;
  }
  bool exited = false;
  const int port = ReadListeningPort(fds[0], pid, error, exited);
  close(fds[0]);
  if (port <= 0) {
    // A child that has been reaped must not be signalled: its pid may already belong to another
    // process.
    if (!exited) Terminate(pid);
    error += "; its log: " + ReadFile(logPath);
    return nullptr;
  }
  return std::unique_ptr<ServerProcess>(new ServerProcess(pid, port));
}

ServerProcess::~ServerProcess() {
  // Stop leaves -1 here, and kill with -1 would signal every process this user may signal.
  if (pid_ > 0) Terminate(pid_);
}

std::string ServerProcess::Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

int ServerProcess::Stop(int signal) {
  const int status = Terminate(pid_, signal);
  pid_ = -1;
  return status;
}

int RunToExit(const std::string& binary, const std::vector<std::string>& args, const std::string& logPath,
              const std::vector<std::string>& extraEnv) {
  std::vector<std::string> argv{binary};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string error;
  const pid_t pid = Spawn(argv, logPath, -1, extraEnv, error);
  if (pid < 0) return -1;
  if (auto status = WaitUntil(pid, Clock::now() + kStartTimeout)) return *status;
  // Still running at the limit: it is stopped and reaped, and the result is -1, as for a failed
  // start or a death by signal.
  Terminate(pid);
  return -1;
}

std::optional<std::string> RedisProcess::FindBinary() {
  std::vector<std::string> dirs{"/usr/bin", "/usr/sbin", "/usr/local/bin"};
  if (const char* path = std::getenv("PATH")) {
    std::stringstream ss(path);
    // Folders from PATH go ahead of the fixed ones, which remain as a fallback.
    for (std::string dir; std::getline(ss, dir, ':');) dirs.insert(dirs.begin(), dir);
  }
  for (const std::string& dir : dirs) {
    const std::string candidate = dir + "/redis-server";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::unique_ptr<RedisProcess> RedisProcess::Start(const std::string& binary, const std::string& dir,
                                                  std::string& error, int fixedPort,
                                                  const std::vector<std::string>& extraArgs) {
  // A chosen port is free when chosen but may be taken before redis binds it: try
  // again with another.
  for (int attempt = 0; attempt < (fixedPort ? 1 : 5); ++attempt) {
    const int port = fixedPort ? fixedPort : FreeLoopbackPort();
    std::vector<std::string> argv{binary, "--port", std::to_string(port), "--bind", "127.0.0.1",
                                  "--save", "", "--appendonly", "yes", "--appendfsync", "everysec",
                                  "--dir", dir, "--daemonize", "no", "--loglevel", "warning"};
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    const pid_t pid = Spawn(argv, dir + "/redis.log", -1, {}, error);
    // A binary that cannot be started will not start on another port either, so there is no retry.
    if (pid < 0) return nullptr;
    const auto deadline = Clock::now() + kStartTimeout;
    bool exited = false;
    // The exit check comes before the ping, so an answer from some other process on this port is
    // not credited to a child already seen to have ended.
    while (Clock::now() < deadline && !(exited = WaitUntil(pid, Clock::now()).has_value())) {
      if (AnswersPing(port)) return std::unique_ptr<RedisProcess>(new RedisProcess(pid, port));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!exited) Terminate(pid);
    // Overwritten by each failed attempt and kept if a later one succeeds, so callers must judge
    // by the returned pointer.
    error = "redis-server did not start on port " + std::to_string(port) + ": " + ReadFile(dir + "/redis.log");
  }
  return nullptr;
}

RedisProcess::~RedisProcess() { Terminate(pid_); }

std::string RedisProcess::Command(const std::vector<std::string>& args, const std::string& password) const {
  if (password.empty()) return SendRedis(port_, {args});
  // Authentication belongs to a connection, so AUTH and the command travel on the same one; the
  // reply returned is the command's.
  return SendRedis(port_, {{"AUTH", password}, args});
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace nf::lb::testing
