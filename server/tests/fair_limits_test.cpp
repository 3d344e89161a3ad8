// The rate limits as honest players meet them: many players behind one NAT address
// or one proxy, a stranger guessing tokens beside them, forged X-Forwarded-For
// headers, and a cap on new names per address.
#include "support/server_fixture.hpp"

namespace nf::lb {
namespace {

class FairLimits : public LeaderboardServer {
 protected:
  // Registers `count` players, each from its own loopback address, so that no
  // registration limit is in the way of what the test is about.
  std::vector<RegisterReply> RegisterFromSpreadAddresses(int count) {
    std::vector<RegisterReply> players;
    for (int i = 0; i < count; ++i) {
      Client c(ClientOptions{server_->Url(), 5000, "127.0.2." + std::to_string(i + 1)});
      auto r = c.Register("Nat" + std::to_string(i + 2));
      EXPECT_TRUE(r) << i << ": " << r.status;
      if (r) players.push_back(*r.value);
    }
    return players;
  }

  std::string Get(const std::string& target, const std::string& forwardedFor, const std::string& source = "") {
    return Exchange("GET " + target + " HTTP/1.1\r\nHost: t\r\nX-Forwarded-For: " + forwardedFor + "\r\n\r\n", source);
  }
};

// Once seen: 300 players behind one NAT address had 141 of 600 submissions refused.
TEST_P(FairLimits, PlayersBehindOneAddressEachHaveTheirOwnScoreBucket) {
  StartServer({"--rate-limit", "1", "--burst", "3"});
  const auto players = RegisterFromSpreadAddresses(20);
  Client nat(ClientOptions{server_->Url(), 5000, "127.0.0.2"});
  int refused = 0;
  for (int round = 0; round < 3; ++round) {
    for (const RegisterReply& p : players) {
      refused += nat.Submit(SubmitRequest{p.name, p.token, round + 1}).status == 200 ? 0 : 1;
    }
  }
  EXPECT_EQ(refused, 0) << "60 submissions from one address, 3 per player";
  EXPECT_EQ(nat.Submit(SubmitRequest{players[0].name, players[0].token, 9}).status, 429)
      << "a fourth from one player is over its burst";
}

TEST_P(FairLimits, GuessedTokensSlowTheGuessersAddressNotTheOthers) {
  StartServer({"--rate-limit", "1", "--burst", "3"});
  const auto players = RegisterFromSpreadAddresses(1);
  Client guesser(ClientOptions{server_->Url(), 5000, "127.0.0.3"});
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(guesser.Submit(SubmitRequest{players[0].name, std::string(64, 'a' + i), 5}).status, 401);
  }
  EXPECT_EQ(guesser.Submit(SubmitRequest{players[0].name, std::string(64, 'e'), 5}).status, 429);
  Client honest(ClientOptions{server_->Url(), 5000, "127.0.0.4"});
  auto r = honest.Submit(SubmitRequest{players[0].name, players[0].token, 5});
  EXPECT_EQ(r.status, 200) << r.error.message;
}

// Only a configured proxy's word is taken for the client's address, and only for
// the hop it added itself; anything further left may be the client's own invention.
TEST_P(FairLimits, ForwardedForIsBelievedFromTrustedProxiesOnly) {
  StartServer({"--rate-limit", "1", "--burst", "1", "--trusted-proxy", "127.0.0.1"});
  struct Case {
    const char* source;
    const char* forwardedFor;
    const char* status;
  };
  const Case cases[] = {
      {"127.0.0.1", "10.0.0.1", "200"},           // the proxy speaks for 10.0.0.1
      {"127.0.0.1", "10.0.0.2", "200"},           // and for another player
      {"127.0.0.1", "10.0.0.1", "429"},           // 10.0.0.1 has spent its one
      {"127.0.0.1", "10.0.0.1, 10.0.0.3", "200"},  // the proxy's hop is 10.0.0.3
      {"127.0.0.1", "10.0.0.9, 10.0.0.3", "429"},  // a forged left hop changes nothing
      {"127.0.0.7", "10.0.0.4", "200"},           // not a proxy: counted as 127.0.0.7
      {"127.0.0.7", "10.0.0.5", "429"},           // whatever it claims
  };
  for (const Case& c : cases) {
    const std::string reply = Get(path::kHealth, c.forwardedFor, c.source);
    EXPECT_EQ(reply.rfind(std::string("HTTP/1.1 ") + c.status, 0), 0u) << c.source << " " << c.forwardedFor;
  }
}

TEST_P(FairLimits, NewNamesAreCappedPerAddressPerHour) {
  StartServer({"--rate-limit", "100", "--registrations-per-hour", "2"});
  MustRegister("One");
  EXPECT_EQ(client_->Register("One").status, 409) << "a taken name is no new name";
  MustRegister("Two");
  auto third = client_->Register("Three");
  EXPECT_EQ(third.status, 429);
  EXPECT_EQ(third.error.code, ErrorCode::kRateLimited);
  Client elsewhere(ClientOptions{server_->Url(), 5000, "127.0.0.9"});
  EXPECT_EQ(elsewhere.Register("Three").status, 201);
}

INSTANTIATE_TEST_SUITE_P(Stores, FairLimits, ::testing::Values("sqlite", "redis"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace nf::lb
