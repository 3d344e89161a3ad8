// The HTTP/1.1 exchange: a non-blocking socket driven by poll() against one
// deadline per phase, so no call here can outlast the limits it is given.
#include "leaderboard/leaderboard_client_http.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>

namespace nf {
namespace {

using Clock = std::chrono::steady_clock;

// Sole owner of a descriptor, so that every return from HttpExchange closes the connection.
// Copying is deleted because two owners would close the same number twice; -1, from a failed
// Connect, is held but not closed.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Fd() const { return fd_; }

 private:
  int fd_;
};

enum class Wait : std::uint8_t { Ready, Timeout, Cancelled, Error };

// Cut down to whole milliseconds and held at 0 once the deadline has passed, since poll takes a
// negative timeout as "wait for ever". With 0.4 ms left it gives 0, which makes poll look once
// without waiting.
int MillisLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on the socket, or for the cancel descriptor.
Wait WaitFor(int fd, short events, int cancelFd, Clock::time_point deadline) {
  for (;;) {
    pollfd fds[2] = {{fd, events, 0}, {cancelFd, POLLIN, 0}};
    const int count = cancelFd >= 0 ? 2 : 1;
    // The time left is worked out anew on each pass, so a wait restarted after a signal still ends
    // at the same deadline.
    const int ready = ::poll(fds, count, MillisLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Wait::Error;
    // Looked at before the socket, so a cancel wins when both are ready at once.
    if (count == 2 && (fds[1].revents & POLLIN)) return Wait::Cancelled;
    if (ready == 0) return Wait::Timeout;
    // An error or hang-up on the socket also counts as ready; the caller's next send, recv or
    // getsockopt finds out which it was.
    return Wait::Ready;
  }
}

// Lets SendAll and Receive stop on anything but None. The caller says what a timeout means; a
// failed poll becomes Protocol.
HttpFailure FromWait(Wait wait, HttpFailure onTimeout) {
  switch (wait) {
    case Wait::Ready: return HttpFailure::None;
    case Wait::Timeout: return onTimeout;
    case Wait::Cancelled: return HttpFailure::Cancelled;
    case Wait::Error: break;
  }
  return HttpFailure::Protocol;
}

// A connected non-blocking socket, or -1 with the reason in `failure`.
int Connect(const HttpUrl& url, const HttpLimits& limits, int cancelFd, HttpFailure& failure) {
  // The answer unless something else is learned: a failed lookup, a refusal and a timeout all
  // leave as Connect, and only a cancel or a success replaces it.
  failure = HttpFailure::Connect;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(url.port);
  if (::getaddrinfo(url.host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
  // All addresses share this one deadline: with 2000 ms allowed and a first address refused after
  // 50 ms, the second has 1950 ms left.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limits.connectTimeoutMs);
  int connected = -1;
  for (addrinfo* ai = found; ai && connected < 0; ai = ai->ai_next) {
    const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
      connected = fd;
      break;
    }
    // A non-blocking connect normally reports this while the handshake goes on; any other error
    // falls through to the close below and the next address is tried.
    if (errno == EINPROGRESS) {
      const Wait wait = WaitFor(fd, POLLOUT, cancelFd, deadline);
      int error = 0;
      socklen_t length = sizeof error;
      // Writable only means that the attempt has ended. SO_ERROR tells how: 0 for a connection,
      // otherwise the reason it failed.
      if (wait == Wait::Ready && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
        connected = fd;
        break;
      }
      if (wait == Wait::Cancelled) failure = HttpFailure::Cancelled;
      // Neither case leaves a reason to try another address: the request is no longer wanted, or
      // the shared time is used up.
      if (wait == Wait::Cancelled || wait == Wait::Timeout) {
        ::close(fd);
        break;
      }
    }
    ::close(fd);
  }
  ::freeaddrinfo(found);
  if (connected >= 0) failure = HttpFailure::None;
  return connected;
}

// Sends first and waits only when the socket's buffer is full. `data` shrinks to what is still
// unsent: if 200 of 300 bytes are accepted, the next send starts at the 201st.
HttpFailure SendAll(int fd, std::string_view data, int cancelFd, Clock::time_point deadline) {
  while (!data.empty()) {
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE, which
    // by default ends the whole process.
    const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      data.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const HttpFailure failure = FromWait(WaitFor(fd, POLLOUT, cancelFd, deadline), HttpFailure::Timeout);
      if (failure != HttpFailure::None) return failure;
      continue;
    }
    return HttpFailure::Protocol;
  }
  return HttpFailure::None;
}

// Header names may come in any case. Only A to Z are folded, so the result does not depend on the
// locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// What the head of a response says about the body that follows it.
struct Head {
  int status = 0;
  bool chunked = false;
  bool hasLength = false;
  std::size_t length = 0;
};

bool ParseHead(std::string_view head, Head& out) {
  const std::size_t lineEnd = head.find("\r\n");
  std::string_view statusLine = head.substr(0, lineEnd);
  // "HTTP/1.1 200" is exactly 12 characters: the version fills 0 to 7, a space is at 8 and the
  // status digits are at 9 to 11. The reason phrase may be missing.
  if (statusLine.substr(0, 7) != "HTTP/1." || statusLine.size() < 12) return false;
  const char* digits = statusLine.data() + 9;
  // All three characters must be used up: "20x" stops after two and is refused.
  if (std::from_chars(digits, digits + 3, out.status).ptr != digits + 3 || out.status < 100) return false;
  std::size_t at = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
  while (at < head.size()) {
    std::size_t end = head.find("\r\n", at);
    if (end == std::string_view::npos) end = head.size();
    const std::string_view line = head.substr(at, end - at);
    // After the last line this may point past the end of the head, which is what ends the loop.
    at = end + 2;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = Trim(line.substr(0, colon));
    const std::string_view value = Trim(line.substr(colon + 1));
    if (EqualsIgnoringCase(name, "content-length")) {
      if (std::from_chars(value.data(), value.data() + value.size(), out.length).ptr != value.data() + value.size()) {
        return false;
      }
      out.hasLength = true;
    } else if (EqualsIgnoringCase(name, "transfer-encoding")) {
      out.chunked = value.find("chunked") != std::string_view::npos;
    }
  }
  return true;
}

// Decodes a complete chunked body; false while it is incomplete or broken.
bool Dechunk(std::string_view raw, std::string& out, bool& complete) {
  // Each call decodes from the first chunk again, as TakeResponse passes the whole body so far, so
  // the output of the previous try has to go.
  out.clear();
  complete = false;
  std::size_t at = 0;
  for (;;) {
    const std::size_t lineEnd = raw.find("\r\n", at);
    // A size line that has not fully arrived is not an error: the result is true with `complete`
    // still false. False is returned for a size that does not start with a hex digit.
    if (lineEnd == std::string_view::npos) return true;
    std::size_t size = 0;
    const char* first = raw.data() + at;
    // Sizes are hexadecimal and reading stops at the first other character, so "1a;x=1" gives 26
    // and the extension is ignored.
    const auto parsed = std::from_chars(first, raw.data() + lineEnd, size, 16);
    if (parsed.ptr == first) return false;
    const std::size_t dataAt = lineEnd + 2;
    // The zero-sized chunk ends the body; trailer lines after it are not waited for.
    if (size == 0) {
      complete = true;
      return true;
    }
    if (raw.size() < dataAt + size + 2) return true;
    out.append(raw.substr(dataAt, size));
    at = dataAt + size + 2;
  }
}

// Whether `raw` (head and body so far) holds the whole response; fills `out`.
enum class Progress : std::uint8_t { More, Done, Broken };

// Judges everything received so far from the beginning, keeping no state between calls. Once the
// peer has closed, no more can come, so what would have been More becomes Broken, except for a
// body whose end is the close itself.
Progress TakeResponse(const std::string& raw, bool peerClosed, HttpResponse& out) {
  const std::size_t headEnd = raw.find("\r\n\r\n");
  if (headEnd == std::string::npos) return peerClosed ? Progress::Broken : Progress::More;
  Head head;
  if (!ParseHead(std::string_view(raw).substr(0, headEnd), head)) return Progress::Broken;
  const std::string_view body = std::string_view(raw).substr(headEnd + 4);
  out.status = head.status;
  // Chunking is tested first because HTTP lets it override a Content-Length sent alongside it.
  if (head.chunked) {
    bool complete = false;
    if (!Dechunk(body, out.body, complete)) return Progress::Broken;
    if (complete) return Progress::Done;
    return peerClosed ? Progress::Broken : Progress::More;
  }
  if (head.hasLength) {
    if (body.size() < head.length) return peerClosed ? Progress::Broken : Progress::More;
    // Bytes beyond the announced length are left out of the body.
    out.body.assign(body.substr(0, head.length));
    return Progress::Done;
  }
  // With neither chunking nor a length, only the peer's close marks the end of the body.
  if (!peerClosed) return Progress::More;
  out.body.assign(body);
  return Progress::Done;
}

// Reads first and waits only when nothing is there. The deadline covers the whole reply rather
// than each read, so a server that trickles bytes cannot stretch it.
HttpFailure Receive(int fd, const HttpLimits& limits, int cancelFd, Clock::time_point deadline, HttpResponse& out) {
  std::string raw;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got > 0) {
      raw.append(buffer, static_cast<std::size_t>(got));
      // The limit counts the head as well as the body, and is tested before the reply is parsed.
      if (raw.size() > limits.maxResponseBytes) return HttpFailure::Protocol;
      const Progress progress = TakeResponse(raw, false, out);
      if (progress == Progress::Done) return HttpFailure::None;
      if (progress == Progress::Broken) return HttpFailure::Protocol;
      continue;
    }
    if (got == 0) {
      // The peer has closed, so this is the last judgement: a reply cut short is a protocol
      // failure.
      return TakeResponse(raw, true, out) == Progress::Done ? HttpFailure::None : HttpFailure::Protocol;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return HttpFailure::Protocol;
    const HttpFailure failure = FromWait(WaitFor(fd, POLLIN, cancelFd, deadline), HttpFailure::Timeout);
    if (failure != HttpFailure::None) return failure;
  }
}

std::string RequestText(const HttpUrl& url, std::string_view method, std::string_view path,
                        std::string_view jsonBody) {
  std::string text;
  text.reserve(160 + url.basePath.size() + path.size() + jsonBody.size());
  text.append(method).append(" ").append(url.basePath).append(path).append(" HTTP/1.1\r\n");
  text.append("Host: ").append(url.host).append(":").append(std::to_string(url.port)).append("\r\n");
  // Each exchange has its own socket, so the server is asked to close after replying, which also
  // ends a reply that gives no length.
  text.append("Connection: close\r\nAccept: application/json\r\nUser-Agent: numfall\r\n");
  // A POST with an empty body still states Content-Length: 0, so the server does not have to guess
  // whether a body follows.
  if (!jsonBody.empty() || method == "POST") {
    text.append("Content-Type: application/json\r\nContent-Length: ")
        .append(std::to_string(jsonBody.size()))
        .append("\r\n");
  }
  text.append("\r\n").append(jsonBody);
  return text;
}

}  // namespace

bool ParseHttpUrl(std::string_view url, HttpUrl& out, std::string* error) {
  const auto fail = [&](const char* why) {
    if (error) *error = std::string("leaderboard address '").append(url).append("' ").append(why);
    return false;
  };
  constexpr std::string_view kScheme = "http://";
  if (url.substr(0, kScheme.size()) != kScheme) return fail("must start with http://");
  std::string_view rest = url.substr(kScheme.size());
  const std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  HttpUrl parsed;
  parsed.basePath = std::string(path);
  if (authority.find('@') != std::string_view::npos) return fail("must not hold a user name");
  std::string_view host = authority;
  std::string_view port;
  // An IPv6 address has colons of its own, so it stands in brackets and the port is sought only
  // after them: "[::1]:8787" gives ::1 and 8787.
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return fail("has an unclosed [ in its host");
    host = authority.substr(1, close - 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty() && after.front() != ':') return fail("has text after its host");
    if (!after.empty()) port = after.substr(1);
  } else if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return fail("has no host");
  for (const char c : host) {
    // The host is copied into the Host header, where a line break would start a header of its own;
    // control characters, spaces and non-ASCII bytes are therefore refused.
    if (c <= ' ' || c == '/' || c == '?' || c == '#' || static_cast<unsigned char>(c) >= 0x7f) {
      return fail("has a character that no host name holds");
    }
  }
  parsed.host = std::string(host);
  // An address without a port, or with nothing after its colon, keeps the default port of HttpUrl.
  if (!port.empty()) {
    unsigned value = 0;
    const auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The range is checked before the narrowing below, where 65536 would turn into 0.
    if (ec != std::errc() || ptr != port.data() + port.size() || value == 0 || value > 65535) {
      return fail("needs a port from 1 to 65535");
    }
    parsed.port = static_cast<std::uint16_t>(value);
  }
  out = std::move(parsed);
  return true;
}

HttpFailure HttpExchange(const HttpUrl& url, std::string_view method, std::string_view path,
                         std::string_view jsonBody, const HttpLimits& limits, int cancelFd, HttpResponse& out) {
  // Clears whatever an earlier exchange left, so a failure does not return with an old status or
  // body.
  out = HttpResponse{};
  HttpFailure failure = HttpFailure::None;
  const Socket socket(Connect(url, limits, cancelFd, failure));
  if (socket.Fd() < 0) return failure;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limits.readTimeoutMs);
  failure = SendAll(socket.Fd(), RequestText(url, method, path, jsonBody), cancelFd, deadline);
  if (failure != HttpFailure::None) return failure;
  // Receiving gets a fresh allowance: with a read timeout of 2000 ms, sending and receiving may
  // each take up to two seconds.
  return Receive(socket.Fd(), limits, cancelFd,
                 Clock::now() + std::chrono::milliseconds(limits.readTimeoutMs), out);
}

}  // namespace nf
