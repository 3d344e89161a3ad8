// A blocking client for the leaderboard service: one call per endpoint, each with a
// timeout. Not thread-safe; the game owns one on its network worker thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/endpoints.hpp"
#include "protocol/messages.hpp"

namespace nf::lb {

struct ClientOptions {
  std::string url = kDefaultUrl;  // "http://HOST:PORT", or "https://HOST:PORT" with caFile
  int timeoutMs = 2000;           // for connecting, and for each read and write
  // Local address to send from ("127.0.0.2"); empty lets the system choose. Tests
  // use it to act as several clients from one machine.
  std::string sourceAddress;
  // False sends "Connection: close" and connects anew for every call (load tests).
  bool keepAlive = true;
  // For https: the certificate (PEM) the server's must be or be signed by; the
  // host name is checked against it too.
  std::string caFile = {};
};

// A reply, or why there is none. status is 0 when the server was not reached
// (refused, timed out, bad address): the one case worth retrying later, together
// with 429 and 5xx.
template <class T>
struct Outcome {
  std::optional<T> value;
  int status = 0;
  ErrorReply error;
  bool Reached() const { return status != 0; }
  explicit operator bool() const { return value.has_value(); }
};

// "http://host:port" or "https://host:port" -> host and port; nothing for any other form.
struct ServerAddress {
  std::string host;
  int port = 0;
  bool tls = false;
};
std::optional<ServerAddress> ParseServerUrl(std::string_view url);

class Client {
 public:
  explicit Client(ClientOptions options);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // False when the url could not be parsed; every call then returns status 0.
  bool Valid() const;

  Outcome<HealthReply> Health();
  Outcome<RegisterReply> Register(std::string_view name);
  Outcome<SubmitReply> Submit(const SubmitRequest& request);
  Outcome<TopReply> Top(int limit = kDefaultTopLimit);
  Outcome<RankReply> Rank(std::string_view name);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nf::lb
