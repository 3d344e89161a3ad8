// Child processes for the leaderboard's tests and load test: the real server binary
// and a private redis-server, each on a free loopback port, stopped by SIGTERM.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace nf::lb::testing {

// A fresh folder under TMPDIR (or /tmp), removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The numfall-leaderboard binary this build made.
const char* ServerBinary();

// A port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();

class ServerProcess {
 public:
  // Runs the numfall-leaderboard binary with `args` and "--port 0 --bind 127.0.0.1",
  // stderr to `logPath`, and waits (at most 10 s) for its "listening on" line.
  // Nothing, with `error` set, if it exits or stays silent.
  static std::unique_ptr<ServerProcess> Start(const std::vector<std::string>& args,
                                              const std::string& logPath, std::string& error,
                                              const std::vector<std::string>& extraEnv = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int Port() const { return port_; }
  pid_t Pid() const { return pid_; }
  std::string Url() const;
  // Sends `signal` (SIGTERM unless told), then waits up to 10 s: the exit status,
  // or -1 if it had to be killed or died of a signal.
  int Stop(int signal = 15);

 private:
  ServerProcess(pid_t pid, int port) : pid_(pid), port_(port) {}
  pid_t pid_;
  int port_;
};

// Runs `binary` with `args`, stdout and stderr to `logPath`, and waits for it to
// exit (at most 10 s): the exit status, or -1. For the server's start-up errors.
int RunToExit(const std::string& binary, const std::vector<std::string>& args, const std::string& logPath,
              const std::vector<std::string>& extraEnv = {});

class RedisProcess {
 public:
  // The redis-server binary on PATH, /usr/bin or /usr/sbin.
  static std::optional<std::string> FindBinary();
  // A redis-server on loopback with the append-only file synced every second (the
  // persistence a deployment needs), data in `dir`, ready to answer PING: on `port`,
  // or on a free one when it is 0; `extraArgs` are more config lines ("--requirepass",
  // "pw"). Nothing, with `error` set, if it would not start.
  static std::unique_ptr<RedisProcess> Start(const std::string& binary, const std::string& dir,
                                             std::string& error, int port = 0,
                                             const std::vector<std::string>& extraArgs = {});
  ~RedisProcess();
  RedisProcess(const RedisProcess&) = delete;
  RedisProcess& operator=(const RedisProcess&) = delete;

  int Port() const { return port_; }
  std::string Url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  // Sends one command (as the default user, with `password` when set) and returns
  // the first line of the reply ("+OK", "-ERR ..."); empty when there is none.
  std::string Command(const std::vector<std::string>& args, const std::string& password = "") const;

 private:
  RedisProcess(pid_t pid, int port) : pid_(pid), port_(port) {}
  pid_t pid_;
  int port_;
};

// Reads a whole file; empty if it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace nf::lb::testing
