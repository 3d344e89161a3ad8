// A real numfall-leaderboard process for the client's tests: started on a
// loopback port with its SQLite file in a test folder, stopped with SIGTERM.
// Also a listener that accepts connections and never answers.
#pragma once
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace nf::testing {

// Where ctest says the server binary is; beside the test binary otherwise.
inline std::string LeaderboardServerBinary() {
  if (const char* path = std::getenv("NUMFALL_LB_BIN"); path && *path) return path;
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path() / "server" / "numfall-leaderboard").string();
}

class LeaderboardServer {
 public:
  LeaderboardServer() = default;
  LeaderboardServer(const LeaderboardServer&) = delete;
  LeaderboardServer& operator=(const LeaderboardServer&) = delete;
  ~LeaderboardServer() { Stop(); }

  // Port 0 lets the server pick a free one; a later Start(db, Port()) brings
  // it back on the same address. Fails the test when it does not listen.
  void Start(const std::string& dbPath, int port = 0) {
    Stop();
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const std::string binary = LeaderboardServerBinary();
    const std::string portText = std::to_string(port);
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      ::execl(binary.c_str(), binary.c_str(), "--port", portText.c_str(), "--db", dbPath.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    // Kept open while the server runs: a write to a closed pipe would kill it.
    stdout_ = out[0];
    const std::string line = ReadLine(stdout_);
    const std::string marker = "listening on http://127.0.0.1:";
    const std::size_t at = line.find(marker);
    ASSERT_NE(at, std::string::npos) << binary << " did not start listening; it said: '" << line << "'";
    port_ = std::atoi(line.c_str() + at + marker.size());
    ASSERT_GT(port_, 0);
  }

  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::kill(pid_, SIGCONT);  // a frozen server takes its SIGTERM once it runs
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    ::close(stdout_);
    stdout_ = -1;
  }

  // A frozen server takes connections and answers nothing until thawed, so a
  // test can look at a request still on its way however fast the answer is.
  void Freeze() { ::kill(pid_, SIGSTOP); }
  void Thaw() { ::kill(pid_, SIGCONT); }

  int Port() const { return port_; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  static std::string ReadLine(int fd) {
    std::string line;
    char c = 0;
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0 || ::read(fd, &c, 1) != 1 || c == '\n') return line;
      line.push_back(c);
    }
  }

  pid_t pid_ = -1;
  int stdout_ = -1;
  int port_ = 0;
};

// Accepts connections into its backlog and never reads or answers: a server
// that hangs.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "could not listen on loopback";
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  ~SilentListener() { ::close(fd_); }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A stand-in server that answers each request from a table of canned
// replies, keyed by the start of the request line: for replies a real server
// would not give (a board out of order).
class ScriptedPeer {
 public:
  using Script = std::vector<std::pair<std::string, std::string>>;  // request line prefix, JSON body

  explicit ScriptedPeer(Script script) : script_(std::move(script)) {
    thread_ = std::thread([this] { Serve(); });
  }
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;
  ~ScriptedPeer() {
    stop_ = true;
    thread_.join();
  }

  std::string Url() const { return listener_.Url(); }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{listener_.Fd(), POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept(listener_.Fd(), nullptr, nullptr);
      if (fd < 0) continue;
      Answer(fd);
      ::close(fd);
    }
  }
  void Answer(int fd) {
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    std::string reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\n{}";
    for (const auto& [prefix, body] : script_) {
      if (request.rfind(prefix, 0) != 0) continue;
      reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
              std::to_string(body.size()) + "\r\n\r\n" + body;
      break;
    }
    ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
  }

  SilentListener listener_;
  Script script_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace nf::testing
