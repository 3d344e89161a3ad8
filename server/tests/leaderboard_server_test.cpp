// The real numfall-leaderboard on a free loopback port, driven over HTTP, once with
// SQLite in a temporary folder and once with a private redis-server: the same suite
// for both stores. Every refusal is also checked to have changed nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <thread>

#include "support/server_fixture.hpp"

namespace nf::lb {
namespace {

using testing::ReadFile;

// The suite parameter is "sqlite" or "redis", and the reply has to name exactly that store, so a
// run that reached the other one fails here first.
TEST_P(LeaderboardServer, HealthReportsTheStore) {
  auto health = client_->Health();
  // The test has to stop on a failure, because the lines below read through health.value, which
  // holds nothing when the call did not succeed.
  ASSERT_TRUE(health) << health.error.message;
  EXPECT_EQ(health.value->status, "ok");
  EXPECT_EQ(health.value->store, GetParam());
  EXPECT_TRUE(health.value->reads);
  EXPECT_TRUE(health.value->writes);
}

TEST_P(LeaderboardServer, RegistrationTrimsTheNameAndHandsOutAFreshToken) {
  auto r = client_->Register("  Ann Lee  ");
  ASSERT_TRUE(r) << r.error.message;
  EXPECT_EQ(r.status, 201);
  EXPECT_EQ(r.value->name, "Ann Lee");
  // ASubmissionNeedsThatPlayersToken builds on this length when it cuts a token to 63 characters
  // and swaps the last one.
  EXPECT_EQ(r.value->token.size(), 64u);
  EXPECT_NE(MustRegister("Bob").token, r.value->token);
  // The lookup is in lower case but the reply carries the registered spelling, so the name shown
  // and the key it is found by are separate things.
  auto rank = client_->Rank("ann lee");
  ASSERT_TRUE(rank);
  EXPECT_EQ(rank.value->name, "Ann Lee");
  // A player without a score is a successful reply with best and rank both empty, not a 404 and
  // not a best of 0.
  EXPECT_FALSE(rank.value->best.has_value()) << "no score submitted yet";
  EXPECT_FALSE(rank.value->rank.has_value());
}

TEST_P(LeaderboardServer, NamesAreUniqueIgnoringCaseAndARefusedClaimChangesNothing) {
  const RegisterReply ann = MustRegister("Ann");
  MustSubmit(ann, 40);
  // The last spelling becomes "aNn" once its white space is trimmed, so it needs trimming and case
  // folding together to be seen as taken.
  for (const char* clash : {"Ann", "ann", "ANN", "  aNn\t"}) {
    auto r = client_->Register(clash);
    EXPECT_EQ(r.status, 409) << clash;
    EXPECT_EQ(r.error.code, ErrorCode::kNameTaken) << clash;
  }
  // A refused claim must replace neither the token nor the spelling: the first token is used under
  // "ann", and the reply still says "Ann".
  auto still = client_->Submit(SubmitRequest{"ann", ann.token, 41});
  ASSERT_TRUE(still) << "the first owner's token must still work: " << still.error.message;
  EXPECT_EQ(still.value->name, "Ann");
  EXPECT_EQ(still.value->best, 41);
}

TEST_P(LeaderboardServer, BadNamesAreRefused) {
  // One name for each way to fail: empty, empty after trimming, 17 letters where 16 is the limit,
  // a tab inside, a letter outside ASCII and a control character.
  for (std::string bad : {std::string(""), std::string("   "), std::string(17, 'x'), std::string("a\tb"),
                          std::string("caf\xc3\xa9"), std::string("bell\x07")}) {
    auto r = client_->Register(bad);
    EXPECT_EQ(r.status, 400) << bad;
    EXPECT_EQ(r.error.code, ErrorCode::kInvalidName) << bad;
  }
  auto top = client_->Top(100);
  ASSERT_TRUE(top);
  EXPECT_TRUE(top.value->entries.empty());
  // The lookup uses the 16 letters a cut would leave. With all 17 it would be refused as an
  // invalid name and say nothing about what was stored.
  EXPECT_EQ(client_->Rank(std::string(16, 'x')).status, 404) << "the 17-letter name must not be stored cut";
}

// Names are shown on every player's board, so markup, paths and query fragments
// are refused whole, and a look-alike of a registered name is taken.
TEST_P(LeaderboardServer, MarkupPathsAndLookAlikesAreRefusedAndChangeNothing) {
  const RegisterReply ann = MustRegister("AnI");
  MustSubmit(ann, 10);
  // None of these is over 16 characters ("<svg/onload=a()>" is exactly 16), so it is the
  // characters that refuse them and not the length.
  for (const char* crafted : {"<svg/onload=a()>", "../../etc/pw", "a' OR '1'='1", "');DROP TABLE x",
                              "{numfall-lb}:x", "* FLUSHALL", "%s%s%n"}) {
    auto r = client_->Register(crafted);
    EXPECT_EQ(r.status, 400) << crafted;
    EXPECT_EQ(r.error.code, ErrorCode::kInvalidName) << crafted;
  }
  for (const char* lookAlike : {"Anl", "An1", "ani", "AN|"}) {
    auto r = client_->Register(lookAlike);
    // "AN|" holds a character no name may have, so it gets 400 before the question of who owns it
    // comes up. The other three are valid names with the key of "AnI" and get 409.
    const int expected = std::string(lookAlike).find('|') == std::string::npos ? 409 : 400;
    EXPECT_EQ(r.status, expected) << lookAlike;
  }
  // Here the digit comes first and the letter second, so the folding has to work whichever
  // spelling was registered.
  MustRegister("B0b");
  EXPECT_EQ(client_->Register("Bob").status, 409);
  auto top = client_->Top(100);
  ASSERT_TRUE(top);
  // "B0b" is registered too but has no score, so the board holds "AnI" alone.
  ASSERT_EQ(top.value->entries.size(), 1u) << "only the first player is on the board";
  EXPECT_EQ(top.value->entries[0].name, "AnI");
  EXPECT_EQ(MustSubmit(ann, 11).best, 11) << "the first owner's token still works";
}

TEST_P(LeaderboardServer, ASubmissionNeedsThatPlayersToken) {
  const RegisterReply ann = MustRegister("Ann");
  const RegisterReply bob = MustRegister("Bob");
  MustSubmit(ann, 50);
  // As long as a real token, so it can only be refused because it does not match.
  const std::string wellFormedStranger(64, 'a');
  struct Case {
    std::string name;
    std::string token;
  };
  // The row ending in "G" keeps all 64 characters and changes just the last, so a comparison that
  // stops early or checks only the length would let it through.
  const Case cases[] = {
      {"Ann", bob.token},          // someone else's token
      {"Ann", wellFormedStranger},  // a token nobody holds
      {"Ann", ann.token.substr(0, 63)},
      {"Ann", ""},
      {"Ann", std::string(ann.token.begin(), ann.token.end() - 1) + "G"},
      {"Nobody", ann.token},  // an unknown name, with a real token
  };
  for (const Case& c : cases) {
    // The score of 1000 is above Ann's 50, so a submission wrongly let through would show in
    // BestOf below. A lower one would leave the best as it was and hide the mistake.
    auto r = client_->Submit(SubmitRequest{c.name, c.token, 1000});
    // An unknown name gets the same 401 and code as a wrong token, not the 404 that Rank gives for
    // it.
    EXPECT_EQ(r.status, 401) << c.name << " " << c.token;
    EXPECT_EQ(r.error.code, ErrorCode::kBadToken);
  }
  EXPECT_EQ(BestOf("Ann"), 50);
  EXPECT_EQ(BestOf("Bob"), std::nullopt);
  EXPECT_EQ(client_->Rank("Nobody").status, 404);
}

TEST_P(LeaderboardServer, ABestOnlyEverRises) {
  const RegisterReply ann = MustRegister("Ann");
  struct Step {
    std::int64_t score;
    std::int64_t best;
    bool improved;
  };
  // The steps build on each other. 500 is the first best, 300 and 0 leave it, a second 500 is no
  // improvement because a tie does not count, 501 raises it by the least possible, and after
  // kMaxScore a 7 changes nothing.
  const Step steps[] = {{500, 500, true},  {300, 500, false}, {0, 500, false},
                        {500, 500, false}, {501, 501, true},  {kMaxScore, kMaxScore, true},
                        {7, kMaxScore, false}};
  for (const Step& s : steps) {
    const SubmitReply r = MustSubmit(ann, s.score);
    EXPECT_EQ(r.best, s.best) << "after " << s.score;
    EXPECT_EQ(r.improved, s.improved) << "after " << s.score;
    // The best is read back after each step, so a reply that is right while the store is wrong
    // still fails.
    EXPECT_EQ(BestOf("Ann"), s.best) << "stored, after " << s.score;
  }
}

TEST_P(LeaderboardServer, BadScoresAreRefusedAndChangeNothing) {
  const RegisterReply ann = MustRegister("Ann");
  MustSubmit(ann, 20);
  // Each score is pasted into the body as raw JSON, since a SubmitRequest takes a number and could
  // not carry "true" or "1.5". 9007199254740992 is one above the highest score accepted, and 1e9
  // is refused for its exponent although its value is whole.
  for (const char* score : {"-1", "1.5", "\"99\"", "true", "null", "9007199254740992", "1e9"}) {
    const std::string body =
        std::string(R"({"name":"Ann","token":")") + ann.token + R"(","score":)" + score + "}";
    const Raw r = Send("POST", path::kScores, body);
    EXPECT_EQ(r.status, 400) << score;
    EXPECT_EQ(r.error(), ErrorCode::kInvalidScore) << score << " " << r.body;
  }
  EXPECT_EQ(BestOf("Ann"), 20);
}

TEST_P(LeaderboardServer, TheTopIsHighestFirstWithTiesByNameAndSharedRanks) {
  // The tied players are registered as cy, dee, Bob, so a board that kept ties in order of arrival
  // would not match the expected Bob, cy, dee.
  const std::pair<const char*, std::int64_t> scores[] = {
      {"cy", 300}, {"Ann", 900}, {"dee", 300}, {"Bob", 300}, {"eve", 5}, {"Fay", 0}};
  for (const auto& [name, score] : scores) MustSubmit(MustRegister(name), score);
  MustRegister("ghost");  // registered, never played: not on the board

  auto top = client_->Top(100);
  ASSERT_TRUE(top) << top.error.message;
  // A rank is one more than the number of players with a higher best. Three players share 300
  // behind Ann and are all 2, eve has four above her and is 5, and Fay is on the board with a best
  // of 0.
  const std::vector<BoardEntry> expected{{1, "Ann", 900}, {2, "Bob", 300}, {2, "cy", 300},
                                         {2, "dee", 300}, {5, "eve", 5},   {6, "Fay", 0}};
  ASSERT_EQ(top.value->entries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(top.value->entries[i].name, expected[i].name) << i;
    EXPECT_EQ(top.value->entries[i].best, expected[i].best) << i;
    EXPECT_EQ(top.value->entries[i].rank, expected[i].rank) << i;
  }
  auto three = client_->Top(3);
  ASSERT_TRUE(three);
  ASSERT_EQ(three.value->entries.size(), 3u);
  // The limit cuts through the tie: dee has the same 300 as cy but comes later by name and is left
  // out.
  EXPECT_EQ(three.value->entries[2].name, "cy");

  // The targets are put together by hand because TopTarget lowers a limit that is too high to 100.
  // An empty limit is refused as well; only leaving the parameter out gives the default.
  for (const char* limit : {"0", "101", "-3", "ten", ""}) {
    const Raw r = Send("GET", std::string(path::kTop) + "?limit=" + limit);
    EXPECT_EQ(r.status, 400) << limit;
    EXPECT_EQ(r.error(), ErrorCode::kInvalidLimit) << limit;
  }
}

TEST_P(LeaderboardServer, APlayersRankMatchesTheBoard) {
  for (const auto& [name, score] : std::vector<std::pair<std::string, std::int64_t>>{
           {"Ann", 900}, {"Bob", 300}, {"Cy.Lee-9_x", 300}, {"zed", 10}}) {
    MustSubmit(MustRegister(name), score);
  }
  struct Case {
    const char* name;
    std::int64_t rank;
    std::int64_t best;
  };
  // " cy lee-9.X " finds "Cy.Lee-9_x" because the ends are trimmed, case is ignored and space,
  // dot, dash and underscore count as the same separator. Zed is 4, not 3, as the two players at
  // 300 both stand above him.
  for (const Case& c : {Case{"ann", 1, 900}, Case{"BOB", 2, 300}, Case{" cy lee-9.X ", 2, 300}, Case{"Zed", 4, 10}}) {
    auto r = client_->Rank(c.name);
    ASSERT_TRUE(r) << c.name << ": " << r.error.message;
    EXPECT_EQ(r.value->rank, c.rank) << c.name;
    EXPECT_EQ(r.value->best, c.best) << c.name;
  }
  EXPECT_EQ(client_->Rank("cy_lee_9_x").value->name, "Cy.Lee-9_x");
  // Three failures stay apart: a valid name nobody holds, a name that breaks the rules, and no
  // name parameter at all, which needs a raw Send.
  EXPECT_EQ(client_->Rank("nobody").error.code, ErrorCode::kUnknownPlayer);
  EXPECT_EQ(client_->Rank(std::string(17, 'q')).error.code, ErrorCode::kInvalidName);
  EXPECT_EQ(Send("GET", path::kRank).error(), ErrorCode::kMissingField);
}

TEST_P(LeaderboardServer, OversizedBodiesAreRefusedAndChangeNothing) {
  // Padding with white space keeps the JSON valid, so only the size can refuse it.
  auto padded = [](const std::string& json, size_t size) {
    // Takes off the closing brace, adds the spaces and puts the brace back, which gives exactly
    // size bytes: for the 15 bytes of {"name":"fits"} that is 14 + (size - 15) + 1. The size must
    // not be below the length of the JSON, or the unsigned subtraction wraps around.
    return json.substr(0, json.size() - 1) + std::string(size - json.size(), ' ') + "}";
  };
  // The limit itself is still allowed; the next body is one byte longer and is refused. Each body
  // has its own name, so the lookups at the end tell which of them was stored.
  const Raw atLimit = Send("POST", path::kPlayers, padded(R"({"name":"fits"})", kMaxBodyBytes));
  EXPECT_EQ(atLimit.status, 201) << atLimit.body;
  const Raw over = Send("POST", path::kPlayers, padded(R"({"name":"huge"})", kMaxBodyBytes + 1));
  EXPECT_EQ(over.status, 413);
  EXPECT_EQ(over.error(), ErrorCode::kBodyTooLarge) << over.body;
  const Raw far = Send("POST", path::kPlayers, padded(R"({"name":"vast"})", 1 << 20));
  EXPECT_EQ(far.status, 413);
  EXPECT_EQ(client_->Rank("huge").status, 404);
  EXPECT_EQ(client_->Rank("vast").status, 404);
  EXPECT_EQ(client_->Rank("fits").status, 200);
}

// A body whose size is not declared first could be of any size: it is refused
// before a byte of it is read, and the connection is closed behind it.
TEST_P(LeaderboardServer, BodiesMustDeclareTheirLength) {
  const std::string chunk = R"({"name":"chunky")" + std::string(3000, ' ') + "}";
  char size[16];
  // Chunk sizes are written in hexadecimal: this chunk is 16 + 3000 + 1 = 3017 bytes, sent as
  // "bc9". The chunked request is well formed, so only its missing length can refuse it.
  std::snprintf(size, sizeof size, "%zx", chunk.size());
  const std::string chunked = std::string("POST /v1/players HTTP/1.1\r\nHost: t\r\n") +
                              "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" +
                              size + "\r\n" + chunk + "\r\n0\r\n\r\n";
  const std::string noLength = "POST /v1/players HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n\r\n";
  for (const std::string& request : {chunked, noLength}) {
    const auto start = std::chrono::steady_clock::now();
    const std::string reply = Exchange(request);
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // reply begins with the status line.
    EXPECT_EQ(reply.rfind("HTTP/1.1 411", 0), 0u) << reply;
    EXPECT_NE(reply.find(R"("error":"length_required")"), std::string::npos) << reply;
    EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4))
        << "answered at once, not after a read timeout";
  }
  EXPECT_EQ(client_->Rank("chunky").status, 404);
}

// curl holds a body back until it hears that the headers were accepted, and
// otherwise waits a second: headers that pass get 100 Continue at once and the
// body is answered; headers that are refused get the refusal instead.
TEST_P(LeaderboardServer, AClientThatAsksBeforeItsBodyIsToldToContinueOrRefused) {
  const std::string body = R"({"name":"Cole"})";
  struct Case {
    std::string framing;
    const char* first;
    const char* afterBody;  // null: the body is never sent
  };
  const Case cases[] = {
      {"Content-Length: " + std::to_string(body.size()), "HTTP/1.1 100 Continue", "HTTP/1.1 201"},
      {"Content-Length: 5000", "HTTP/1.1 413", nullptr},
      {"Transfer-Encoding: chunked", "HTTP/1.1 411", nullptr},
  };
  for (const Case& c : cases) {
    const int fd = Connect();
    ASSERT_GE(fd, 0);
    // Well under curl's own wait, so a server that waits for the body fails here.
    timeval wait{0, 500'000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    WriteAll(fd, "POST /v1/players HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n"
                 "Expect: 100-continue\r\n" + c.framing + "\r\n\r\n");
    // Both reads on this connection share pending, because one receive can also bring in the start
    // of the next reply.
    std::string pending;
    const std::string first = ReadReply(fd, pending);
    EXPECT_EQ(first.rfind(c.first, 0), 0u) << c.framing << ": " << first;
    if (c.afterBody != nullptr) {
      // The body goes out only after the interim reply was read, as a client that waits for 100
      // Continue does it.
      WriteAll(fd, body);
      const std::string reply = ReadReply(fd, pending);
      EXPECT_EQ(reply.rfind(c.afterBody, 0), 0u) << c.framing << ": " << reply;
    }
    close(fd);
  }
  EXPECT_EQ(client_->Rank("Cole").status, 200);
}

TEST_P(LeaderboardServer, MalformedBodiesGetAClearErrorAndChangeNothing) {
  struct Case {
    std::string body;
    ErrorCode error;
  };
  // Every row goes to both endpoints, so it must be wrong for each in the same way. The row with
  // trailing text has no token either, but broken JSON is reported before missing fields. The row
  // with the zero byte gives its length, or the string would end there.
  const Case cases[] = {
      {"", ErrorCode::kMalformedJson},
      {"{\"name\":", ErrorCode::kMalformedJson},
      {"name=Ann", ErrorCode::kMalformedJson},
      {"[\"Ann\"]", ErrorCode::kMalformedJson},
      {std::string("\xff\xfe\x00{", 4), ErrorCode::kMalformedJson},
      {R"({"name":"Ann"} trailing)", ErrorCode::kMalformedJson},
      {R"({"nom":"Ann"})", ErrorCode::kMissingField},
      {R"({"name":["Ann"]})", ErrorCode::kMissingField},
  };
  for (const Case& c : cases) {
    for (const char* path : {path::kPlayers, path::kScores}) {
      const Raw r = Send("POST", path, c.body);
      EXPECT_EQ(r.status, 400) << path << " " << c.body;
      EXPECT_EQ(r.error(), c.error) << path << " " << c.body << " -> " << r.body;
    }
  }
  // "Ann" stands in a complete object before the trailing text, so this shows that the readable
  // part was not acted on.
  EXPECT_EQ(client_->Rank("Ann").status, 404);
}

TEST_P(LeaderboardServer, UnknownPathsAndWrongMethodsGetJsonErrors) {
  const Raw missing = Send("GET", "/v1/nothing");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.error(), ErrorCode::kNotFound);
  const Raw wrong = Send("GET", path::kPlayers);
  EXPECT_EQ(wrong.status, 405);
  EXPECT_EQ(wrong.error(), ErrorCode::kMethodNotAllowed);
  EXPECT_EQ(wrong.allow, "POST");
  const Raw del = Send("DELETE", path::kScores);
  EXPECT_EQ(del.status, 405);
  const Raw put = Send("PUT", path::kTop, "{}");
  EXPECT_EQ(put.status, 405);
  EXPECT_EQ(put.allow, "GET");
  // Written straight to the socket and asking for the connection to be closed. OPTIONS gets the
  // same 405 as another wrong method.
  const std::string options = Exchange("OPTIONS /v1/top HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(options.rfind("HTTP/1.1 405", 0), 0u) << options;
  // This is not even a request line, having no target and no version, yet the reply is still a
  // JSON error.
  const std::string garbage = Exchange("GARBAGE\r\n\r\n");
  EXPECT_EQ(garbage.rfind("HTTP/1.1 400", 0), 0u) << garbage;
  EXPECT_NE(garbage.find(R"("error":"bad_request")"), std::string::npos) << garbage;
}

TEST_P(LeaderboardServer, ConcurrentSubmissionsForOnePlayerKeepTheHighest) {
  const RegisterReply ann = MustRegister("Ann");
  constexpr int kThreads = 8, kEach = 40;
  // Each thread writes only its own element here and in failures, so no lock is needed, and both
  // are read only after the joins. The -1 is below any score, so the first one replaces it.
  std::vector<std::int64_t> highest(kThreads, -1);
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Client client(ClientOptions{server_->Url(), 5000, ""});
      // Fixed seeds, 1 to 8, give the same 320 scores on each run. Only the order in which they
      // reach the server changes.
      std::mt19937 rng(static_cast<unsigned>(t) + 1);
      for (int i = 0; i < kEach; ++i) {
        const std::int64_t score = rng() % 100000;
        if (!client.Submit(SubmitRequest{ann.name, ann.token, score})) failures[t]++;
        highest[t] = std::max(highest[t], score);
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int f : failures) EXPECT_EQ(f, 0);
  // If reading the old best and writing the new one were not a single step, a lower score could
  // overwrite a higher one, and the stored best would fall short of this maximum.
  EXPECT_EQ(BestOf("Ann"), *std::max_element(highest.begin(), highest.end()));
}

TEST_P(LeaderboardServer, BestsAndTokensOutliveARestartAndTokensNeverReachTheLog) {
  const RegisterReply ann = MustRegister("Ann");
  MustSubmit(ann, 1234);
  EXPECT_EQ(server_->Stop(), 0) << "SIGTERM must end the server cleanly";
  StartServer({"--rate-limit", "0"});
  EXPECT_EQ(BestOf("Ann"), 1234);
  EXPECT_EQ(MustSubmit(ann, 1300).best, 1300);
  // A refused token must stay out of the log just like an accepted one, so this sends one that is
  // easy to search for.
  const Raw wrong = Send("POST", path::kScores, R"({"name":"Ann","token":")" + std::string(64, 'f') +
                                                    R"(","score":5})");
  EXPECT_EQ(wrong.status, 401);
  // The server is stopped before its log is read, so nothing can still be on its way into the
  // file.
  EXPECT_EQ(server_->Stop(), 0);
  const std::string log = ReadFile(LogPath());
  // Without this check an empty log would pass the two searches below.
  EXPECT_NE(log.find("POST /v1/scores 200"), std::string::npos) << "the access log was on: " << log;
  EXPECT_EQ(log.find(ann.token), std::string::npos);
  EXPECT_EQ(log.find(std::string(64, 'f')), std::string::npos);
}

TEST_P(LeaderboardServer, AFloodingAddressIsSlowedAndOthersAreNot) {
  StartServer({"--rate-limit", "1", "--burst", "3"});
  const RegisterReply ann = MustRegister("Ann");  // one token of three
  // Together with the registration these two calls use up the burst of 3, so the next read gets
  // 429. All of them have to fit well within a second, as one token flows back per second.
  EXPECT_TRUE(client_->Health());
  EXPECT_TRUE(client_->Health());
  auto limited = client_->Rank("Ann");
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.error.code, ErrorCode::kRateLimited);
  const Raw raw = Send("GET", path::kHealth);
  EXPECT_EQ(raw.status, 429);
  // atoi gives 0 for a header that is missing or not a number, so those cases fail here too.
  EXPECT_GE(std::atoi(raw.retryAfter.c_str()), 1) << "Retry-After: " << raw.retryAfter;

  Client other(ClientOptions{server_->Url(), 5000, "127.0.0.2"});
  auto rank = other.Rank("Ann");
  ASSERT_TRUE(rank) << "another address must not be slowed: " << rank.status << " " << rank.error.message;
  EXPECT_FALSE(rank.value->best.has_value());

  // A score is counted by the player's token, not by the address that read too much.
  auto submitted = client_->Submit(SubmitRequest{ann.name, ann.token, 77});
  ASSERT_TRUE(submitted) << submitted.status << " " << submitted.error.message;
  // At one token a second, 1.1 seconds is enough for one more read with a little to spare.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  auto later = client_->Rank("Ann");
  ASSERT_TRUE(later) << "a token has flowed back in: " << later.status;
  EXPECT_EQ(later.value->best, 77);
}

// The lambda puts the store name at the end of each test name in place of an index. Such names
// must be unique and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, LeaderboardServer, ::testing::Values("sqlite", "redis"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace nf::lb
