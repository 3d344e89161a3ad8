// The asynchronous leaderboard client against a real server on a loopback
// port: each call as the protocol defines it, the server's refusals as the
// game sees them, result order, and a close that never waits on the network.
#include "leaderboard/leaderboard_client.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "leaderboard_server.hpp"

namespace nf {
namespace {

using Clock = std::chrono::steady_clock;

// Runs each test against its own server, with a database in a new temporary folder. Call sends one
// request and blocks on the test's thread, so the protocol can be checked without the worker; the
// queue tests make a client from `endpoint` and collect its results through WaitFor. Tests may
// change `endpoint` or stop the server midway, since Call reads `endpoint` anew each time.
class Client : public ::testing::Test {
 protected:
  std::string folder;
  testing::LeaderboardServer server;
  LeaderboardEndpoint endpoint;

  void SetUp() override {
    // mkdtemp writes the folder's real name over the X's, so it needs a string it may change;
    // `folder` takes the name only after that has worked.
    std::string pattern = ::testing::TempDir() + "/lb-client-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    server.Start(folder + "/leaderboard.db");
    endpoint.url = server.Url();
  }
  void TearDown() override {
    // The server's database lies in the folder, so the server stops before the folder is removed.
    server.Stop();
    // With an error code remove_all does not throw on a file system error, so a failed clean-up
    // does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  // The blocking call the worker makes.
  LeaderboardResult Call(LeaderboardCall call, std::string name = {}, std::string token = {}, std::int64_t score = 0,
                         int limit = 10) {
    LeaderboardRequest request;
    request.call = call;
    request.name = std::move(name);
    request.token = std::move(token);
    request.score = score;
    request.limit = limit;
    return PerformLeaderboardCall(endpoint, request, -1);
  }

  // Past the deadline this records a failure and returns a default result, so the caller's own
  // checks still run and may fail as well. The steady clock keeps the wait unaffected by changes
  // to the system time.
  static LeaderboardResult WaitFor(LeaderboardClient& client) {
    LeaderboardResult result;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!client.Poll(result)) {
      if (Clock::now() > deadline) {
        ADD_FAILURE() << "no result within 10 s";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return result;
  }
};

TEST_F(Client, RegistersSubmitsAndReadsTheBoardWithTheOwnRank) {
  EXPECT_EQ(Call(LeaderboardCall::Health).status, 200);
  const LeaderboardResult ann = Call(LeaderboardCall::Register, "  Ann ");
  ASSERT_EQ(ann.status, 201) << ann.error.message;
  EXPECT_EQ(ann.name, "Ann") << "the name comes back as stored, trimmed";
  EXPECT_EQ(ann.token.size(), 64u);
  const LeaderboardResult bob = Call(LeaderboardCall::Register, "bob");
  ASSERT_EQ(bob.status, 201);

  EXPECT_EQ(Call(LeaderboardCall::Submit, "Ann", ann.token, 50).best, 50);
  // "ann" here and "ANN" in the board call below reach the player registered as "Ann": names match
  // without regard to case.
  const LeaderboardResult lower = Call(LeaderboardCall::Submit, "ann", ann.token, 20);
  EXPECT_EQ(lower.status, 200);
  EXPECT_EQ(lower.best, 50) << "a lower score leaves the best alone";
  EXPECT_EQ(Call(LeaderboardCall::Submit, "bob", bob.token, 70).best, 70);

  const LeaderboardResult board = Call(LeaderboardCall::Board, "ANN", {}, 0, 10);
  ASSERT_EQ(board.status, 200);
  ASSERT_EQ(board.entries.size(), 2u);
  EXPECT_EQ(board.entries[0].name, "bob");
  EXPECT_EQ(board.entries[0].best, 70);
  EXPECT_EQ(board.entries[1].name, "Ann");
  ASSERT_TRUE(board.hasOwnRank);
  EXPECT_EQ(board.own.rank, 2);
  EXPECT_EQ(board.own.best, 50);

  // With a limit of 1 only bob's 70 is listed, while Ann's 50 still comes back as rank 2 beside
  // the list.
  const LeaderboardResult top1 = Call(LeaderboardCall::Board, "Ann", {}, 0, 1);
  ASSERT_EQ(top1.entries.size(), 1u);
  EXPECT_TRUE(top1.hasOwnRank) << "the own rank comes even when the row is below the list";
  EXPECT_EQ(top1.own.rank, 2);
}

// With `useRealToken` the case sends the token that Ann's registration returned, otherwise a
// 64-character one built in the loop.
struct Refusal {
  const char* what;
  LeaderboardCall call;
  const char* name;
  bool useRealToken;
  int status;
  lb::ErrorCode code;
};

TEST_F(Client, HandsOnTheServersRefusalsWithTheirCodeAndSentence) {
  const LeaderboardResult ann = Call(LeaderboardCall::Register, "Ann");
  ASSERT_EQ(ann.status, 201);
  // A wrong token and an unknown name get the same answer, 401 with kBadToken, so a caller cannot
  // tell the two apart.
  const Refusal cases[] = {
      {"a name taken ignoring case", LeaderboardCall::Register, "ANN", false, 409, lb::ErrorCode::kNameTaken},
      {"a blank name", LeaderboardCall::Register, "   ", false, 400, lb::ErrorCode::kInvalidName},
      {"a wrong token", LeaderboardCall::Submit, "Ann", false, 401, lb::ErrorCode::kBadToken},
      {"an unknown name with a real token", LeaderboardCall::Submit, "Zed", true, 401, lb::ErrorCode::kBadToken},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string token = c.useRealToken ? ann.token : std::string(64, '0');
    const LeaderboardResult result = Call(c.call, c.name, token, 10);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.error.code, c.code);
    EXPECT_FALSE(result.error.message.empty());
    EXPECT_FALSE(result.Retryable()) << "the same request would fail the same way";
  }
  EXPECT_EQ(Call(LeaderboardCall::Board).entries.size(), 0u) << "no refusal put anything on the board";
}

TEST_F(Client, AnUnreachableServerIsStatusZeroAndWorthRetrying) {
  server.Stop();
  const LeaderboardResult result = Call(LeaderboardCall::Health);
  EXPECT_FALSE(result.Reached());
  EXPECT_TRUE(result.Retryable());
  // An address that cannot be parsed is reported in the result like a server that is down, so
  // callers have one failure path to handle.
  endpoint.url = "not an address";
  EXPECT_FALSE(Call(LeaderboardCall::Health).Reached());
}

TEST_F(Client, AnswersQueuedRequestsInOrderOnTheWorker) {
  auto client = MakeLeaderboardClient(endpoint);
  LeaderboardRequest registration;
  registration.call = LeaderboardCall::Register;
  registration.name = "Ann";
  const std::uint32_t first = client->Send(registration);
  // Sending the same name twice makes the order visible: the 409 can come only if the first
  // registration was already stored.
  const std::uint32_t second = client->Send(registration);  // the same name again
  LeaderboardRequest health;
  const std::uint32_t third = client->Send(health);
  // Three are expected however far the worker has come, so a finished request must still count
  // until Poll hands its result over.
  EXPECT_EQ(client->Outstanding(), 3u);

  const LeaderboardResult a = WaitFor(*client);
  const LeaderboardResult b = WaitFor(*client);
  const LeaderboardResult c = WaitFor(*client);
  EXPECT_EQ(a.ticket, first);
  EXPECT_EQ(a.status, 201);
  EXPECT_EQ(b.ticket, second);
  EXPECT_EQ(b.status, 409) << "the second ran after the first had finished";
  EXPECT_EQ(c.ticket, third);
  EXPECT_EQ(c.call, LeaderboardCall::Health);
  EXPECT_EQ(client->Outstanding(), 0u);
  LeaderboardResult none;
  EXPECT_FALSE(client->Poll(none));
}

TEST_F(Client, ClosingCutsARequestToAHangingServerShort) {
  testing::SilentListener silent;
  LeaderboardEndpoint slow;
  slow.url = silent.Url();
  slow.readTimeoutMs = 60 * 1000;
  auto client = MakeLeaderboardClient(slow);
  client->Send(LeaderboardRequest{});
  LeaderboardResult none;
  // About 100 ms of polling gives the worker time to get into the exchange, so the close below
  // meets a request that is under way.
  for (int i = 0; i < 50; ++i) {
    EXPECT_FALSE(client->Poll(none)) << "the hanging server gave no answer";
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const auto before = Clock::now();
  // Destroying the client is the step being timed. Ten seconds is generous for a slow machine and
  // still far below the 60-second read timeout.
  client.reset();
  // Without the cancel the close would wait out the minute-long timeout.
  EXPECT_LT(Clock::now() - before, std::chrono::seconds(10));
}

}  // namespace
}  // namespace nf
