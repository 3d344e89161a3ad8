// The leaderboard client's HTTP exchange against canned peers: how replies
// that arrive in pieces, chunked, cut short or not at all are read, and how
// addresses are parsed.
#include "leaderboard/leaderboard_client_http.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "leaderboard_server.hpp"

namespace nf {
namespace {

// Accepts one connection, reads the request head (and its body, by length),
// then writes `pieces` one after another and closes.
class CannedPeer {
 public:
  // The port stays 0 for bind, so the system picks a free one and getsockname reads it back into
  // `address` for the URL. The socket is already listening before the thread starts, so a client
  // may connect as soon as the constructor returns, even if Serve has not reached accept yet.
  explicit CannedPeer(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(::listen(listener_, 1), 0);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    url_.host = "127.0.0.1";
    url_.port = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // Serve waits in accept until somebody connects, so a test that creates a peer must also connect
  // to it, or the join here never returns. The listener is closed only after the thread has
  // finished with it.
  ~CannedPeer() {
    thread_.join();
    ::close(listener_);
  }
  const HttpUrl& Url() const { return url_; }
  // The request as it arrived; read after the exchange.
  const std::string& Request() const { return request_; }

 private:
  void Serve() {
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    char buffer[1024];
    // The order of the two tests matters: BodyComplete counts from the blank line that ends the
    // head, and it runs only once that blank line has been found.
    while (request_.find("\r\n\r\n") == std::string::npos || !BodyComplete()) {
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      // A close or an error from the client ends the reading, but the pieces are still sent.
      if (got <= 0) break;
      request_.append(buffer, static_cast<std::size_t>(got));
    }
    // The client may hang up before the last piece, for instance on a reply that is too large;
    // MSG_NOSIGNAL turns that into a failed send instead of a signal that ends the test process.
    // An empty list sends nothing and goes straight to the close.
    for (const std::string& piece : pieces_) {
      ::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
      // The pause gives the client a chance to read a piece before the next one goes out; without
      // it TCP would more readily hand several over in one read.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(fd);
  }
  bool BodyComplete() const {
    // A request without this header, such as a GET, counts as complete when its head is.
    const std::size_t at = request_.find("Content-Length: ");
    if (at == std::string::npos) return true;
    // "Content-Length: " is 16 characters long, and stoul stops at the line end after the digits.
    const std::size_t length = std::stoul(request_.substr(at + 16));
    // The 4 skips the blank line's "\r\n\r\n", so only body bytes are counted: with a stated
    // length of 14, the loop in Serve goes on until 14 bytes follow the head.
    return request_.size() - (request_.find("\r\n\r\n") + 4) >= length;
  }

  std::vector<std::string> pieces_;
  int listener_ = -1;
  HttpUrl url_;
  std::string request_;
  std::thread thread_;
};

// `status` and `body` are compared only when `failure` is None; in the rows that fail they have no
// effect.
struct ReplyCase {
  const char* what;
  std::vector<std::string> pieces;
  HttpFailure failure;
  int status;
  std::string body;
};

TEST(LeaderboardHttp, ReadsWholeRepliesHoweverTheyArriveAndRefusesBrokenOnes) {
  // 300 * 1024 is 307200, the length its row states, so that reply is complete and well formed and
  // only its size can be the reason to refuse it.
  const std::string big(300 * 1024, 'x');
  // The split row states 11 bytes and gets {"a":12345}, 11 characters over two pieces. The chunked
  // row sends 4 bytes, then 3, then the closing 0, which join to {"a":1}. The rows cut short
  // promise more than they send: 50 bytes stated against 5 sent, and a chunk of 9 against 4.
  const ReplyCase cases[] = {
      {"length, head and body split mid-way",
       {"HTTP/1.1 200 OK\r\nContent-Le", "ngth: 11\r\n\r\n{\"a\":", "12345}"},
       HttpFailure::None, 200, "{\"a\":12345}"},
      {"chunked", {"HTTP/1.1 201 Created\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n{\"a\"\r\n", "3\r\n:1}\r\n0\r\n\r\n"},
       HttpFailure::None, 201, "{\"a\":1}"},
      {"no length: the body ends at the close", {"HTTP/1.0 404 Not Found\r\n\r\n{\"error\":\"x\"}"},
       HttpFailure::None, 404, "{\"error\":\"x\"}"},
      {"bytes after the stated length are not body", {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}junk"},
       HttpFailure::None, 200, "{}"},
      {"closed inside the head", {"HTTP/1.1 200 OK\r\nContent-"}, HttpFailure::Protocol, 0, ""},
      {"closed inside the body", {"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"a\":"}, HttpFailure::Protocol, 0,
       ""},
      {"closed inside a chunked body", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\n{\"a\""},
       HttpFailure::Protocol, 0, ""},
      {"not HTTP", {"SSH-2.0-OpenSSH_9.2\r\n\r\n"}, HttpFailure::Protocol, 0, ""},
      {"a status that is not a number", {"HTTP/1.1 2x0 OK\r\nContent-Length: 0\r\n\r\n"}, HttpFailure::Protocol, 0, ""},
      {"larger than the reply limit", {"HTTP/1.1 200 OK\r\nContent-Length: 307200\r\n\r\n", big},
       HttpFailure::Protocol, 0, ""},
      {"closed without a word", {}, HttpFailure::Protocol, 0, ""},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A peer serves a single connection, so every case needs a new one; its destructor joins the
    // thread before the next case begins.
    CannedPeer peer(c.pieces);
    HttpResponse response;
    // The -1 goes where the cancel test passes the read end of a pipe: this exchange has nothing
    // to cancel it.
    const HttpFailure failure = HttpExchange(peer.Url(), "GET", "/v1/health", {}, HttpLimits{}, -1, response);
    EXPECT_EQ(failure, c.failure);
    if (c.failure == HttpFailure::None) {
      EXPECT_EQ(response.status, c.status);
      EXPECT_EQ(response.body, c.body);
    }
  }
}

TEST(LeaderboardHttp, SendsTheRequestUnderTheBasePathWithItsBodyAndLength) {
  CannedPeer peer({"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"});
  HttpUrl url = peer.Url();
  url.basePath = "/numfall";
  HttpResponse response;
  const std::string body = R"({"name":"Ann"})";
  ASSERT_EQ(HttpExchange(url, "POST", "/v1/players", body, HttpLimits{}, -1, response), HttpFailure::None);
  const std::string& request = peer.Request();
  // rfind with position 0 can match only at the very start, so this checks the request line as a
  // prefix, with the base path put before the call's own path.
  EXPECT_EQ(request.rfind("POST /numfall/v1/players HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::to_string(url.port) + "\r\n"), std::string::npos);
  EXPECT_NE(request.find("\r\nContent-Type: application/json\r\n"), std::string::npos);
  // {"name":"Ann"} is 14 bytes. The line breaks on both sides keep 14 from matching as part of a
  // longer number or header.
  EXPECT_NE(request.find("\r\nContent-Length: 14\r\n"), std::string::npos);
  EXPECT_EQ(request.substr(request.size() - body.size()), body);
}

TEST(LeaderboardHttp, TellsARefusedConnectionFromASilentServer) {
  testing::SilentListener silent;
  HttpUrl url;
  ASSERT_TRUE(ParseHttpUrl(silent.Url(), url, nullptr));
  HttpLimits limits;
  // Short, because the test has to sit through this timeout in full.
  limits.readTimeoutMs = 150;
  HttpResponse response;
  EXPECT_EQ(HttpExchange(url, "GET", "/v1/health", {}, limits, -1, response), HttpFailure::Timeout);

  // A port nobody listens on: take one from the system, then let it go.
  HttpUrl closed = url;
  {
    testing::SilentListener gone;
    ASSERT_TRUE(ParseHttpUrl(gone.Url(), closed, nullptr));
  }
  EXPECT_EQ(HttpExchange(closed, "GET", "/v1/health", {}, limits, -1, response), HttpFailure::Connect);
}

TEST(LeaderboardHttp, ACancelStopsAnExchangeThatWouldWaitOutItsTimeout) {
  testing::SilentListener silent;
  HttpUrl url;
  ASSERT_TRUE(ParseHttpUrl(silent.Url(), url, nullptr));
  int cancel[2];
  ASSERT_EQ(::pipe(cancel), 0);
  // The byte is in the pipe before the exchange begins, so the cancel is already waiting and no
  // second thread has to time it.
  ASSERT_EQ(::write(cancel[1], "x", 1), 1);
  HttpLimits limits;
  limits.readTimeoutMs = 60 * 1000;
  HttpResponse response;
  // Were the cancel ignored, this would block for a minute.
  EXPECT_EQ(HttpExchange(url, "GET", "/v1/health", {}, limits, cancel[0], response), HttpFailure::Cancelled);
  ::close(cancel[0]);
  ::close(cancel[1]);
}

struct UrlCase {
  const char* text;
  bool ok;
  const char* host;
  int port;
  const char* basePath;
};

TEST(LeaderboardHttp, ParsesServerAddresses) {
  // The good rows fix the details: a missing port becomes 80, a trailing slash is dropped from the
  // base path, and the brackets around an IPv6 address are not part of the host. Among the bad
  // ones, 0 and 65536 lie just outside the port range of 1 to 65535.
  const UrlCase cases[] = {
      {"http://127.0.0.1:8787", true, "127.0.0.1", 8787, ""},
      {"http://localhost", true, "localhost", 80, ""},
      {"http://scores.example:9000/numfall/", true, "scores.example", 9000, "/numfall"},
      {"http://[::1]:8787", true, "::1", 8787, ""},
      {"https://scores.example", false, "", 0, ""},
      {"ftp://scores.example", false, "", 0, ""},
      {"http://", false, "", 0, ""},
      {"http://:8787", false, "", 0, ""},
      {"http://host:0", false, "", 0, ""},
      {"http://host:65536", false, "", 0, ""},
      {"http://host:80x", false, "", 0, ""},
      {"http://user@host:80", false, "", 0, ""},
      {"http://ho st:80", false, "", 0, ""},
      {"http://[::1", false, "", 0, ""},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.text);
    HttpUrl url;
    std::string error;
    ASSERT_EQ(ParseHttpUrl(c.text, url, &error), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.text), std::string::npos) << "the error names the address: " << error;
      // A refused address has no parts to compare; what counts is that the error quotes it.
      continue;
    }
    EXPECT_EQ(url.host, c.host);
    EXPECT_EQ(url.port, c.port);
    EXPECT_EQ(url.basePath, c.basePath);
  }
}

}  // namespace
}  // namespace nf
