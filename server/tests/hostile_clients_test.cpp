// The server against clients that mean harm, on loopback: header floods, bodies that
// never come or never end, bytes dripped one at a time, smuggled requests behind a
// refusal, crowds of idle connections and a stop while one of them lingers. Each
// attack is bounded, and after each one an honest client is still answered.
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <thread>

#include "support/server_fixture.hpp"

namespace nf::lb {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

class HostileClients : public LeaderboardServer {
 protected:
  // True once the server has closed `fd`: a read returns end of file or a reset
  // within `wait` (what was still unread is thrown away).
  static bool ClosedByServer(int fd, milliseconds wait = milliseconds(1500)) {
    const auto until = Clock::now() + wait;
    char buf[4096];
    while (Clock::now() < until) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
    }
    return false;
  }

  // An honest game-style request, answered in time from its own address.
  void ExpectHonestClientAnswered(const char* during) {
    Client honest(ClientOptions{server_->Url(), 2000, "127.0.0.200"});
    const auto start = Clock::now();
    auto health = honest.Health();
    EXPECT_TRUE(health) << during << ": " << health.status << " " << health.error.message;
    EXPECT_LT(Clock::now() - start, seconds(2)) << during;
  }

  static std::string Post(const std::string& path, const std::string& body, const std::string& extra = "") {
    return "POST " + path + " HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n" + extra +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }
};

TEST_P(HostileClients, TooManyOrTooLargeHeadersAre431AndCloseTheConnection) {
  auto fields = [](int count, size_t valueSize) {
    std::string out;
    for (int i = 0; i < count; ++i) out += "X-Pad-" + std::to_string(i) + ": " + std::string(valueSize, 'v') + "\r\n";
    return out;
  };
  for (const std::string& extra : {fields(65, 1), fields(1000, 1), fields(1, 20000)}) {
    const int fd = Connect();
    ASSERT_GE(fd, 0);
    WriteAll(fd, "GET /v1/health HTTP/1.1\r\nHost: t\r\n" + extra + "\r\n");
    const std::string reply = ReadReply(fd);
    EXPECT_EQ(reply.rfind("HTTP/1.1 431", 0), 0u) << reply.substr(0, 200);
    EXPECT_NE(reply.find(R"("error":"headers_too_large")"), std::string::npos) << reply;
    EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
    EXPECT_TRUE(ClosedByServer(fd));
    close(fd);
  }
  const std::string fits = Exchange("GET /v1/health HTTP/1.1\r\nHost: t\r\n" + fields(60, 20) + "\r\n");
  EXPECT_EQ(fits.rfind("HTTP/1.1 200", 0), 0u) << "60 fields of 8 KB in all still pass: " << fits;
}

// A connection that streams header bytes without end is cut off after the first
// few kilobytes, so what it can make the server hold stays small.
TEST_P(HostileClients, AnEndlessHeaderStreamIsCutOffEarly) {
  const int fd = Connect();
  ASSERT_GE(fd, 0);
  WriteAll(fd, "GET /v1/health HTTP/1.1\r\n");
  const std::string chunk = "X-Flood: " + std::string(1000, 'f') + "\r\n";
  constexpr size_t kAttempt = 64u << 20;
  size_t sent = 0;
  timeval tv{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  while (sent < kAttempt && WriteAll(fd, chunk)) sent += chunk.size();
  close(fd);
  EXPECT_LT(sent, kAttempt / 4) << "the server kept reading " << sent << " bytes of headers";
  ExpectHonestClientAnswered("after the header stream");
}

TEST_P(HostileClients, ABodyDeclaredTooLargeIsRefusedBeforeItIsSent) {
  const auto start = Clock::now();
  const std::string reply =
      Exchange("POST /v1/players HTTP/1.1\r\nHost: t\r\nContent-Length: 1000000000000\r\n\r\n");
  EXPECT_EQ(reply.rfind("HTTP/1.1 413", 0), 0u) << reply;
  EXPECT_NE(reply.find(R"("error":"body_too_large")"), std::string::npos) << reply;
  EXPECT_LT(Clock::now() - start, seconds(1)) << "answered from the header, not after waiting for the body";
}

// Two lengths that disagree leave the end of the body to whoever reads it, which
// is how a request is smuggled past a proxy: refused at once, whichever comes first.
TEST_P(HostileClients, TwoDifferentLengthsAre400AndTwoEqualOnesAreOne) {
  const std::string body = R"({"name":"Len"})";
  const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
  const std::string longer = "Content-Length: " + std::to_string(body.size() + 5) + "\r\n";
  const std::string head = "POST /v1/players HTTP/1.1\r\nHost: t\r\n";
  for (const std::string& lengths : {length + longer, longer + length}) {
    const auto start = Clock::now();
    const std::string reply = Exchange(head + lengths + "\r\n" + body);
    EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << lengths << reply;
    EXPECT_LT(Clock::now() - start, seconds(1)) << lengths;
    EXPECT_EQ(client_->Rank("Len").status, 404) << lengths;
  }
  const std::string same = Exchange(head + length + length + "\r\n" + body);
  EXPECT_EQ(same.rfind("HTTP/1.1 201", 0), 0u) << same;
}

// Once seen: after a 411 or a 429 the unread body was parsed as the next request and
// registered a player. A refusal now ends the connection; nothing behind it runs.
TEST_P(HostileClients, TheUnreadBodyOfARefusedRequestIsNeverRunAsARequest) {
  StartServer({"--rate-limit", "1", "--burst", "1"});
  const std::string smuggled = Post(path::kPlayers, R"({"name":"Sneaky"})");
  struct Case {
    const char* refusal;
    std::string request;
  };
  const Case cases[] = {
      {"411", "POST /v1/players HTTP/1.1\r\nHost: t\r\n\r\n" + smuggled},
      {"411", "POST /v1/players HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n" + smuggled},
      {"413", "POST /v1/players HTTP/1.1\r\nHost: t\r\nContent-Length: 5000\r\n\r\n" + smuggled},
      {"429", Post(path::kPlayers, smuggled)},  // the one token went on the first request
  };
  MustRegister("First");
  for (const Case& c : cases) {
    const int fd = Connect();
    ASSERT_GE(fd, 0);
    WriteAll(fd, c.request);
    std::string pending;
    const std::string reply = ReadReply(fd, pending);
    EXPECT_EQ(reply.rfind(std::string("HTTP/1.1 ") + c.refusal, 0), 0u) << reply;
    EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
    EXPECT_EQ(ReadReply(fd, pending), "") << "no second reply on " << c.refusal;
    close(fd);
  }
  Client other(ClientOptions{server_->Url(), 5000, "127.0.0.2"});
  EXPECT_EQ(other.Rank("Sneaky").status, 404);
}

TEST_P(HostileClients, PipelinedRequestsAreAnsweredInOrder) {
  const int fd = Connect();
  ASSERT_GE(fd, 0);
  WriteAll(fd, Post(path::kPlayers, R"({"name":"Pia"})") + "GET /v1/rank?name=pia HTTP/1.1\r\nHost: t\r\n\r\n" +
                   "GET /v1/nothing HTTP/1.1\r\nHost: t\r\n\r\n" + "GET /v1/top HTTP/1.1\r\nHost: t\r\n\r\n");
  std::string pending;
  const char* expected[] = {"HTTP/1.1 201", "HTTP/1.1 200", "HTTP/1.1 404", "HTTP/1.1 200"};
  std::vector<std::string> replies;
  for (const char* status : expected) {
    replies.push_back(ReadReply(fd, pending));
    EXPECT_EQ(replies.back().rfind(status, 0), 0u) << replies.back();
  }
  close(fd);
  EXPECT_NE(replies[1].find(R"("name":"Pia")"), std::string::npos) << replies[1];
  EXPECT_NE(replies[3].find(R"("entries":[])"), std::string::npos) << replies[3];
}

// One byte at a time keeps a read timeout from ever firing; the request's own
// deadline ends it all the same.
TEST_P(HostileClients, ADrippingClientIsCutOffAtTheRequestDeadline) {
  StartServer({"--rate-limit", "0", "--request-timeout", "1"});
  const int fd = Connect();
  ASSERT_GE(fd, 0);
  const std::string request = "GET /v1/health HTTP/1.1\r\nHost: t\r\nX-Drip: " + std::string(100, 'd');
  const auto start = Clock::now();
  bool cut = false;
  for (char c : request) {
    if (!WriteAll(fd, std::string(1, c)) || ClosedByServer(fd, milliseconds(100))) {
      cut = true;
      break;
    }
  }
  EXPECT_TRUE(cut) << "still open after 100 bytes dripped over " << request.size() / 10 << " s";
  EXPECT_LT(Clock::now() - start, milliseconds(2500));
  close(fd);
  ExpectHonestClientAnswered("after the drip");
}

TEST_P(HostileClients, ConnectionCapsCloseTheLongestWaitingAndHonestClientsGetIn) {
  StartServer({"--rate-limit", "0", "--threads", "2", "--max-connections", "12", "--max-connections-per-address", "4"});
  std::vector<int> sameAddress;
  for (int i = 0; i < 10; ++i) {
    sameAddress.push_back(Connect("127.0.0.5"));
    std::this_thread::sleep_for(milliseconds(20));  // an order of arrival to keep
  }
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(ClosedByServer(sameAddress[i], milliseconds(i < 6 ? 1500 : 200)), i < 6)
        << "connection " << i << ": only the 4 newest of one address stay";
  }
  std::vector<int> spread;
  for (int i = 0; i < 20; ++i) spread.push_back(Connect("127.0.1." + std::to_string(i + 1)));
  ExpectHonestClientAnswered("with the connection cap reached");
  int open = 0;
  for (int fd : spread) open += ClosedByServer(fd, milliseconds(50)) ? 0 : 1;
  EXPECT_LE(open, 12);
  for (int fd : sameAddress) close(fd);
  for (int fd : spread) close(fd);
}

// SIGTERM while one client drips bytes and another is halfway through a request:
// the half-sent request is still served (and its write kept), the dripper is cut
// off, and the server is gone within the drain time.
TEST_P(HostileClients, SigtermDrainsForAtMostTheDrainTimeAndKeepsAcknowledgedWrites) {
  StartServer({"--rate-limit", "0", "--drain-timeout", "1", "--request-timeout", "30"});
  const int dripper = Connect();
  const int halfway = Connect();
  ASSERT_GE(dripper, 0);
  ASSERT_GE(halfway, 0);
  WriteAll(dripper, "GET /v1/health HTTP/1.1\r\nHost: t\r\n");
  const std::string request = Post(path::kPlayers, R"({"name":"Late"})");
  WriteAll(halfway, request.substr(0, request.size() - 4));
  std::this_thread::sleep_for(milliseconds(100));

  const auto start = Clock::now();
  int status = -2;
  std::thread stopper([&] { status = server_->Stop(); });
  std::this_thread::sleep_for(milliseconds(200));
  WriteAll(dripper, "X");
  WriteAll(halfway, request.substr(request.size() - 4));
  const std::string reply = ReadReply(halfway);
  stopper.join();
  const auto took = Clock::now() - start;
  EXPECT_EQ(status, 0);
  EXPECT_LT(took, milliseconds(2500)) << "the drain is 1 s";
  EXPECT_EQ(reply.rfind("HTTP/1.1 201", 0), 0u) << reply;
  EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
  EXPECT_TRUE(ClosedByServer(dripper, milliseconds(100)));
  close(dripper);
  close(halfway);
  StartServer({"--rate-limit", "0"});
  EXPECT_EQ(client_->Rank("Late").status, 200) << "the acknowledged registration is kept";
}

INSTANTIATE_TEST_SUITE_P(Sqlite, HostileClients, ::testing::Values("sqlite"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace nf::lb
