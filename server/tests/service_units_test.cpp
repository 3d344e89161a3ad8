// The service's pieces that need no network: settings, the rate limiter's buckets,
// token hashing, and competition ranks.
#include <gtest/gtest.h>

#include <map>

#include "service/rate_limiter.hpp"
#include "service/score_store.hpp"
#include "service/settings.hpp"
#include "service/token_hash.hpp"

namespace nf::lb {
namespace {

using std::chrono::milliseconds;

// Stands in for the process environment, so the tests neither read nor change the real one. The
// lambda owns the table, which keeps the returned pointers valid as long as the lookup itself
// lives. A missing name gives nullptr, as getenv does, while a name with an empty value gives an
// empty string.
EnvLookup Env(std::map<std::string, std::string> table) {
  return [table = std::move(table)](const char* name) -> const char* {
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second.c_str();
  };
}

TEST(Settings, DefaultsThenEnvironmentThenCommandLine) {
  auto defaults = ParseSettings({}, Env({}));
  ASSERT_TRUE(defaults.settings);
  EXPECT_EQ(defaults.settings->port, 8787);
  EXPECT_EQ(defaults.settings->bind, "127.0.0.1");
  // No redis value means that the SQLite store is used.
  EXPECT_FALSE(defaults.settings->redis.has_value());

  // The store URL carries three settings at once: host, port 7000 and, after the slash, database
  // number 2.
  auto fromEnv = ParseSettings({}, Env({{"NUMFALL_LB_PORT", "9001"},
                                        {"NUMFALL_LB_STORE", "redis://10.0.0.5:7000/2"},
                                        {"NUMFALL_LB_ACCESS_LOG", "1"}}));
  ASSERT_TRUE(fromEnv.settings);
  EXPECT_EQ(fromEnv.settings->port, 9001);
  ASSERT_TRUE(fromEnv.settings->redis);
  EXPECT_EQ(fromEnv.settings->redis->host, "10.0.0.5");
  EXPECT_EQ(fromEnv.settings->redis->port, 7000);
  EXPECT_EQ(fromEnv.settings->redis->database, 2);
  EXPECT_TRUE(fromEnv.settings->accessLog);

  // Each source overrides the one before it. Choosing "sqlite" on the command line has to clear
  // the Redis address taken from the environment, not merely leave it unused, since redis having a
  // value is what selects that store.
  auto both = ParseSettings({"--port", "9002", "--store", "sqlite", "--db", "/x/lb.db"},
                            Env({{"NUMFALL_LB_PORT", "9001"}, {"NUMFALL_LB_STORE", "redis://h:1"}}));
  ASSERT_TRUE(both.settings);
  EXPECT_EQ(both.settings->port, 9002);
  EXPECT_FALSE(both.settings->redis.has_value());
  EXPECT_EQ(both.settings->dbPath, "/x/lb.db");
}

TEST(Settings, ListsAddUpOnTheCommandLineAndReplaceTheEnvironment) {
  auto r = ParseSettings({"--cors-origin", "https://a.example", "--cors-origin", "https://b.example,http://c:8080",
                          "--trusted-proxy", "10.0.0.9"},
                         Env({{"NUMFALL_LB_TRUSTED_PROXIES", "10.0.0.1,10.0.0.2"},
                              {"NUMFALL_LB_CORS_ORIGINS", "https://env.example"}}));
  ASSERT_TRUE(r.settings) << r.error;
  EXPECT_EQ(r.settings->corsOrigins,
            (std::vector<std::string>{"https://a.example", "https://b.example", "http://c:8080"}));
  EXPECT_EQ(r.settings->trustedProxies, std::vector<std::string>{"10.0.0.9"});
  auto env = ParseSettings({}, Env({{"NUMFALL_LB_TRUSTED_PROXIES", "10.0.0.1,10.0.0.2"}}));
  ASSERT_TRUE(env.settings);
  EXPECT_EQ(env.settings->trustedProxies, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
  EXPECT_TRUE(env.settings->corsOrigins.empty()) << "no origin is allowed unless one is given";
}

TEST(Settings, EveryBadValueIsOneSentenceNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    const char* mentions;
  };
  // Many values sit just past a limit: 65536 is one above the highest port, and "80x" starts as a
  // number but does not end as one. A rate limit of 0 is valid and means off, so -1 is the refused
  // value there, while a burst of 0 is refused. "nan" needs its own check because it parses as a
  // floating-point number and compares false with every bound.
  const Case cases[] = {
      {{"--port", "65536"}, {}, "--port"},
      {{"--port", "80x"}, {}, "--port"},
      {{"--port"}, {}, "--port needs a value"},
      {{"--store", "redis://host"}, {}, "--store"},
      {{"--store", "redis://host:0"}, {}, "--store"},
      {{"--store", "http://host:80"}, {}, "--store"},
      {{"--store", "redis://host:6379/x"}, {}, "--store"},
      {{"--rate-limit", "-1"}, {}, "--rate-limit"},
      {{"--burst", "0"}, {}, "--burst"},
      {{"--threads", "0"}, {}, "--threads"},
      {{"--frobnicate"}, {}, "unknown option --frobnicate"},
      {{"--cors-origin", "https://a.example,,https://b.example"}, {}, "--cors-origin"},
      {{"--max-connections", "0"}, {}, "--max-connections"},
      {{"--max-connections-per-address", "x"}, {}, "--max-connections-per-address"},
      {{"--drain-timeout", "-1"}, {}, "--drain-timeout"},
      {{"--request-timeout", "0"}, {}, "--request-timeout"},
      {{"--registrations-per-hour", "-5"}, {}, "--registrations-per-hour"},
      {{}, {{"NUMFALL_LB_PORT", "high"}}, "NUMFALL_LB_PORT"},
      {{}, {{"NUMFALL_LB_RATE_LIMIT", "nan"}}, "NUMFALL_LB_RATE_LIMIT"},
  };
  for (const Case& c : cases) {
    auto r = ParseSettings(c.args, Env(c.env));
    EXPECT_FALSE(r.settings.has_value()) << c.mentions;
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    // The sentence carries no line end of its own; the startup tests expect exactly one in what
    // the server prints.
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
  }
}

TEST(RateLimiter, BurstThenSteadyRatePerAddress) {
  // Two tokens a second, with room for three. Times are passed in by hand, so the results do not
  // depend on how fast the test runs.
  RateLimiter limiter(2.0, 3.0);
  const auto t0 = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Take("10.0.0.1", t0).allowed) << i;
  const auto refused = limiter.Take("10.0.0.1", t0);
  EXPECT_FALSE(refused.allowed);
  // An empty bucket at 2 tokens a second has its next one after 0.5 s, which is rounded up to 1.
  // Rounding down to 0 would invite an immediate retry that is refused again.
  EXPECT_EQ(refused.retryAfterSeconds, 1);
  EXPECT_TRUE(limiter.Take("10.0.0.2", t0).allowed) << "another address has its own bucket";

  EXPECT_FALSE(limiter.Take("10.0.0.1", t0 + milliseconds(400)).allowed) << "0.8 of a token";
  EXPECT_TRUE(limiter.Take("10.0.0.1", t0 + milliseconds(600)).allowed) << "1.2 tokens by now";
  // Taking one of the 1.2 tokens left 0.2, too little for this request. By 1200 ms another 0.6 s
  // has added 1.2, and the 1.4 tokens then cover the next one.
  EXPECT_FALSE(limiter.Take("10.0.0.1", t0 + milliseconds(600)).allowed);
  // A refused request still counts as time passing, not as a token spent.
  EXPECT_TRUE(limiter.Take("10.0.0.1", t0 + milliseconds(1200)).allowed);
  // A long pause refills only up to the burst.
  const auto later = t0 + std::chrono::hours(1);
  // An hour at this rate would be worth 7200 tokens, but the bucket stops at 3, so the fourth
  // request is refused.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Take("10.0.0.1", later).allowed);
  EXPECT_FALSE(limiter.Take("10.0.0.1", later).allowed);
}

TEST(RateLimiter, ZeroRateIsOff) {
  RateLimiter limiter(0.0, 1.0);
  const auto t0 = RateLimiter::Clock::now();
  // With a burst of 1 and no time passing, a limiter that was on would refuse the second call.
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(limiter.Take("a", t0).allowed);
}

// Once seen on the open internet: 575k fresh addresses filled a table of 10,000 and
// most newcomers were refused. With the default rate and burst, every newcomer
// after such a flood in one instant (no refill at all) still gets through, and
// the flood frees no limited address either.
TEST(RateLimiter, AFloodOfFreshKeysLocksNobodyOutAndFreesNobody) {
  RateLimiter limiter(20.0, 60.0);
  const auto t0 = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
  // Sixty requests in one instant use up the whole burst, so "flooder" is limited before the fresh
  // keys arrive.
  for (int i = 0; i < 60; ++i) limiter.Take("flooder", t0);
  // Every key here is new and the time never moves, so nothing in the limiter can recover through
  // refill during the flood.
  for (int i = 0; i < 575000; ++i) limiter.Take("fresh-" + std::to_string(i), t0);
  int refused = 0;
  for (int i = 0; i < 297; ++i) refused += limiter.Take("newcomer-" + std::to_string(i), t0).allowed ? 0 : 1;
  EXPECT_EQ(refused, 0);
  // If the flood had pushed out the state kept for "flooder", it would start again with a full
  // bucket and be allowed here.
  EXPECT_FALSE(limiter.Take("flooder", t0).allowed);
}

TEST(RateLimiter, PeekTellsWithoutTaking) {
  RateLimiter limiter(1.0, 2.0);
  const auto t0 = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
  // Five peeks against a burst of 2: if Peek spent tokens, the third would already be refused, and
  // so would the two Take calls below.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(limiter.Peek("a", t0).allowed);
  EXPECT_TRUE(limiter.Take("a", t0).allowed);
  EXPECT_TRUE(limiter.Take("a", t0).allowed);
  EXPECT_FALSE(limiter.Peek("a", t0).allowed);
  // One second at 1 token a second brings back exactly the one token a request needs.
  EXPECT_TRUE(limiter.Peek("a", t0 + std::chrono::seconds(1)).allowed);
}

TEST(TokenHash, Sha256OfTheTokenText) {
  // Known SHA-256 results pin the stored form: plain, unsalted and in lowercase hex. Any change to
  // it would stop the hashes already in a store from matching their players' tokens.
  EXPECT_EQ(HashToken(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(HashToken("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(TokenHash, NewTokensAreWellFormedAndDistinct) {
  const std::string a = NewToken(), b = NewToken();
  EXPECT_TRUE(IsWellFormedToken(a));
  EXPECT_NE(a, b);
  EXPECT_NE(HashToken(a), HashToken(b));
  // A well-formed token is exactly 64 lowercase hex digits. The bad ones are empty, one digit
  // short, one digit long, outside the hex range, and uppercase.
  for (std::string bad : {std::string(), a.substr(1), a + "0", std::string(64, 'G'), std::string(64, 'A')}) {
    EXPECT_FALSE(IsWellFormedToken(bad)) << bad;
  }
  EXPECT_TRUE(SameDigest(HashToken(a), HashToken(a)));
  EXPECT_FALSE(SameDigest(HashToken(a), HashToken(b)));
  // Digests of different lengths must compare as different, even when one is a part of the other,
  // and without reading past the end of the shorter one.
  EXPECT_FALSE(SameDigest(HashToken(a), HashToken(a).substr(1)));
}

TEST(Ranks, EqualBestsShareARankAndTheNextSkips) {
  // Rows are given best first, with rank 0 still to be filled in. A rank is 1 plus the number of
  // strictly higher scores: each 7 has only the 9 above it and gets 2, while the 1 has four rows
  // above it and gets 5, not 3.
  std::vector<BoardEntry> rows{{0, "a", 9}, {0, "b", 7}, {0, "c", 7}, {0, "d", 7}, {0, "e", 1}};
  AssignRanks(rows);
  const std::int64_t expected[] = {1, 2, 2, 2, 5};
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].rank, expected[i]) << rows[i].name;
}

}  // namespace
}  // namespace nf::lb
