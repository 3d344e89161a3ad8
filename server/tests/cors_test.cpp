// The browser build's cross-origin calls: the pre-flight a browser sends before a
// JSON POST, the headers that let the page read a reply, and refusals for any
// origin off the operator's list.
#include "support/server_fixture.hpp"

namespace nf::lb {
namespace {

// Requests are written out by hand and sent through Exchange, so that each test picks its own
// Origin header, and replies are checked as raw text. SetUp starts a server with two allowed
// origins; the last test starts one with no list, where even this origin is refused.
constexpr const char* kGame = "https://play.numfall.example";

class CrossOrigin : public LeaderboardServer {
 protected:
  void SetUp() override {
    LeaderboardServer::SetUp();
    // The option is given once per origin. Having two lets a test tell an echoed origin from a
    // fixed one.
    StartServer({"--rate-limit", "0", "--cors-origin", kGame, "--cors-origin", "http://localhost:8080"});
  }

  std::string Preflight(const std::string& origin, const char* target = path::kScores) {
    return Exchange(std::string("OPTIONS ") + target + " HTTP/1.1\r\nHost: t\r\nOrigin: " + origin +
                    "\r\nAccess-Control-Request-Method: POST\r\nAccess-Control-Request-Headers: content-type\r\n\r\n");
  }

  std::string GetFrom(const std::string& origin) {
    return Exchange("GET /v1/top HTTP/1.1\r\nHost: t\r\nOrigin: " + origin + "\r\n\r\n");
  }

  // The line breaks on both sides demand a whole header line: "Access-Control-Allow-Methods: GET"
  // is not found where the line goes on with ", POST".
  static bool Has(const std::string& reply, const std::string& line) {
    return reply.find("\r\n" + line + "\r\n") != std::string::npos;
  }
};

TEST_P(CrossOrigin, AnAllowedOriginGetsThePreflightAndCanReadReplies) {
  const std::string pre = Preflight(kGame);
  // With position 0, rfind can match only at the start, so this tests the status line's prefix.
  EXPECT_EQ(pre.rfind("HTTP/1.1 204", 0), 0u) << pre;
  EXPECT_TRUE(Has(pre, std::string("Access-Control-Allow-Origin: ") + kGame)) << pre;
  EXPECT_TRUE(Has(pre, "Vary: Origin")) << pre;
  EXPECT_TRUE(Has(pre, "Access-Control-Allow-Methods: GET, POST")) << pre;
  EXPECT_TRUE(Has(pre, "Access-Control-Allow-Headers: Content-Type")) << pre;

  const std::string other = Preflight("http://localhost:8080");
  EXPECT_TRUE(Has(other, "Access-Control-Allow-Origin: http://localhost:8080")) << "each origin echoed as itself";

  const std::string top = GetFrom(kGame);
  EXPECT_EQ(top.rfind("HTTP/1.1 200", 0), 0u) << top;
  EXPECT_TRUE(Has(top, std::string("Access-Control-Allow-Origin: ") + kGame)) << top;
  EXPECT_TRUE(Has(top, "Vary: Origin")) << top;
  // An allowed origin does not turn an unknown path into a successful pre-flight.
  EXPECT_EQ(Preflight(kGame, "/v1/nothing").rfind("HTTP/1.1 404", 0), 0u);
}

TEST_P(CrossOrigin, AnyOtherOriginIsRefusedAndChangesNothing) {
  // The second origin begins with the allowed one, so a prefix comparison would let it in;
  // browsers send "null" for opaque origins such as sandboxed frames.
  for (const char* origin : {"https://evil.example", "https://play.numfall.example.evil", "null"}) {
    const std::string pre = Preflight(origin);
    EXPECT_EQ(pre.rfind("HTTP/1.1 403", 0), 0u) << origin << pre;
    EXPECT_EQ(pre.find("Access-Control-Allow-Origin"), std::string::npos) << pre;
    const std::string body = R"({"name":"Csrf"})";
    // A page may post text/plain without a pre-flight, so the POST itself has to be refused.
    const std::string post = Exchange("POST /v1/players HTTP/1.1\r\nHost: t\r\nOrigin: " + std::string(origin) +
                                      "\r\nContent-Type: text/plain\r\nContent-Length: " +
                                      std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(post.rfind("HTTP/1.1 403", 0), 0u) << origin << post;
    EXPECT_NE(post.find(R"("error":"origin_not_allowed")"), std::string::npos) << post;
  }
  // The 404 shows that none of the refused posts registered the name.
  EXPECT_EQ(client_->Rank("Csrf").status, 404);
  EXPECT_TRUE(client_->Health()) << "the game's own client sends no Origin";
}

TEST_P(CrossOrigin, WithoutAListNoOriginIsAllowed) {
  StartServer({"--rate-limit", "0"});
  EXPECT_EQ(Preflight(kGame).rfind("HTTP/1.1 403", 0), 0u);
  // A simple GET gets no pre-flight either, and is refused outright.
  EXPECT_EQ(GetFrom(kGame).rfind("HTTP/1.1 403", 0), 0u);
  EXPECT_TRUE(client_->Health());
}

INSTANTIATE_TEST_SUITE_P(Sqlite, CrossOrigin, ::testing::Values("sqlite"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace nf::lb
