// A blocking HTTP/1.1 exchange over POSIX sockets with hard time limits, for
// the leaderboard client's worker thread (never called on the main thread).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace nf {

// "http://host[:port][/base]". Only plain http: the leaderboard runs on a
// loopback or a trusted network, and its tokens are per-player, revocable
// secrets rather than passwords.
struct HttpUrl {
  std::string host;
  std::uint16_t port = 80;
  std::string basePath;  // without a trailing slash; empty for the root
};

// False (and one sentence in `error`) for anything but an http address with a
// host and a port from 1 to 65535.
bool ParseHttpUrl(std::string_view url, HttpUrl& out, std::string* error);

struct HttpLimits {
  int connectTimeoutMs = 2000;
  // For the whole response, from the end of sending the request.
  int readTimeoutMs = 2000;
  std::size_t maxResponseBytes = 256 * 1024;
};

enum class HttpFailure : std::uint8_t {
  None,       // a whole response arrived (whatever its status)
  Connect,    // no address, refused, unreachable, or the connect timed out
  Timeout,    // connected, but the response did not arrive in time
  Protocol,   // the peer closed early or sent something that is not HTTP
  Cancelled,  // the cancel descriptor became readable
};

struct HttpResponse {
  int status = 0;
  std::string body;
};

// One request on a fresh connection ("Connection: close"). `cancelFd`, when
// not -1, is polled beside the socket: once it is readable the exchange stops
// at once, so a closing game never waits out a timeout.
HttpFailure HttpExchange(const HttpUrl& url, std::string_view method, std::string_view path,
                         std::string_view jsonBody, const HttpLimits& limits, int cancelFd, HttpResponse& out);

}  // namespace nf
