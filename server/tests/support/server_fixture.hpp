// The real numfall-leaderboard on a free loopback port, for the tests that drive it
// over HTTP: with SQLite in a temporary folder or with a private redis-server (the
// test's parameter), a blocking client, plain requests and raw sockets.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

#include "client/leaderboard_client.hpp"
#include "protocol/endpoints.hpp"
#include "support/child_process.hpp"

namespace nf::lb {

struct Raw {
  int status = 0;
  std::string body;
  std::string allow;
  std::string retryAfter;
  ErrorCode error() const { return ParseErrorReply(status, body).code; }
};

class LeaderboardServer : public ::testing::TestWithParam<std::string> {
 protected:
  using RedisProcess = testing::RedisProcess;
  using ServerProcess = testing::ServerProcess;
  using TempDir = testing::TempDir;

  void SetUp() override {
    if (GetParam() == "redis") {
      auto binary = RedisProcess::FindBinary();
      if (!binary) {
        GTEST_SKIP() << "redis-server is not installed, so the Redis store is not tested; "
                        "scripts/install-deps.sh installs it";
      }
      std::string error;
      redis_ = RedisProcess::Start(*binary, dir_.Path(), error);
      ASSERT_TRUE(redis_) << error;
    }
    StartServer({"--rate-limit", "0"});
  }

  std::vector<std::string> StoreArgs() const {
    if (redis_) return {"--store", redis_->Url()};
    return {"--db", dir_.Path() + "/leaderboard.sqlite3"};
  }

  void StartServer(std::vector<std::string> extra) {
    client_.reset();
    server_.reset();
    std::vector<std::string> args = StoreArgs();
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("--access-log");
    std::string error;
    server_ = ServerProcess::Start(args, LogPath(), error);
    ASSERT_TRUE(server_) << error;
    client_ = std::make_unique<Client>(ClientOptions{server_->Url(), 5000, ""});
  }

  std::string LogPath() const { return dir_.Path() + "/server.log"; }

  RegisterReply MustRegister(const std::string& name) {
    auto r = client_->Register(name);
    EXPECT_TRUE(r) << name << ": " << r.status << " " << r.error.message;
    return r ? *r.value : RegisterReply{};
  }

  SubmitReply MustSubmit(const RegisterReply& player, std::int64_t score) {
    auto r = client_->Submit(SubmitRequest{player.name, player.token, score});
    EXPECT_TRUE(r) << player.name << " " << score << ": " << r.status << " " << r.error.message;
    return r ? *r.value : SubmitReply{};
  }

  std::optional<std::int64_t> BestOf(const std::string& name) {
    auto r = client_->Rank(name);
    EXPECT_TRUE(r) << name << ": " << r.error.message;
    return r ? r.value->best : std::nullopt;
  }

  Raw Send(const std::string& method, const std::string& path, const std::string& body = "") {
    httplib::Client http("127.0.0.1", server_->Port());
    http.set_read_timeout(5, 0);
    http.set_tcp_nodelay(true);
    httplib::Result res = method == "GET"    ? http.Get(path.c_str())
                          : method == "POST" ? http.Post(path.c_str(), body, "application/json")
                          : method == "PUT"  ? http.Put(path.c_str(), body, "application/json")
                                             : http.Delete(path.c_str());
    Raw raw;
    if (!res) return raw;
    raw.status = res->status;
    raw.body = res->body;
    raw.allow = res->get_header_value("Allow");
    raw.retryAfter = res->get_header_value("Retry-After");
    return raw;
  }

  // A raw connection to the server from `source` (a loopback address; the system's
  // choice when empty), for requests no HTTP client library would send. Reads time
  // out after 5 s.
  int Connect(const std::string& source = "") const {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (!source.empty()) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      inet_pton(AF_INET, source.c_str(), &local.sin_addr);
      bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(server_->Port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }

  static bool WriteAll(int fd, const std::string& bytes) {
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }

  // One whole response (headers and the body its Content-Length gives), after
  // whatever `pending` already holds; what is read beyond it stays in `pending`.
  // Empty after a close or a 5 s read timeout.
  static std::string ReadReply(int fd, std::string& pending) {
    char buf[4096];
    while (ReplySize(pending) == 0) {
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return std::exchange(pending, {});
      pending.append(buf, static_cast<size_t>(n));
    }
    const size_t size = ReplySize(pending);
    std::string reply = pending.substr(0, size);
    pending.erase(0, size);
    return reply;
  }

  static std::string ReadReply(int fd) {
    std::string pending;
    return ReadReply(fd, pending);
  }

  // Writes `request` as it is on a fresh connection and reads one whole response.
  std::string Exchange(const std::string& request, const std::string& source = "") const {
    const int fd = Connect(source);
    std::string reply;
    if (fd >= 0 && WriteAll(fd, request)) reply = ReadReply(fd);
    if (fd >= 0) close(fd);
    return reply;
  }

  // The size of the first whole response in `r`, or 0 while it is incomplete.
  static size_t ReplySize(const std::string& r) {
    const auto end = r.find("\r\n\r\n");
    if (end == std::string::npos) return 0;
    const auto at = r.find("Content-Length: ");
    const size_t length = at < end ? std::strtoul(r.c_str() + at + 16, nullptr, 10) : 0;
    return r.size() >= end + 4 + length ? end + 4 + length : 0;
  }

  TempDir dir_;
  std::unique_ptr<RedisProcess> redis_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<Client> client_;
};

}  // namespace nf::lb
