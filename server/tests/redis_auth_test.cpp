// A Redis that asks for credentials, as any Redis shared by several servers must:
// a password or an ACL user, from the store URL or from the environment. A wrong
// or missing one stops the server at start with one sentence, and the password
// never shows in its output.
#include <gtest/gtest.h>

#include "client/leaderboard_client.hpp"
#include "support/child_process.hpp"

namespace nf::lb {
namespace {

using testing::ReadFile;
using testing::RedisProcess;
using testing::RunToExit;
using testing::ServerBinary;
using testing::ServerProcess;
using testing::TempDir;

// Chosen to be found in any output that leaks them, and to need percent-encoding.
constexpr const char* kPassword = "pw-Kq7@zX:19";
// This is kPassword with "@" written as %40 and ":" as %3A, so the two constants must change
// together. Left raw, the "@" would be mistaken for the end of the credentials in the URL.
constexpr const char* kPasswordInUrl = "pw-Kq7%40zX%3A19";
constexpr const char* kUserPassword = "user-pw-Vr2d";

class RedisAuth : public ::testing::Test {
 protected:
  void SetUp() override {
    auto binary = RedisProcess::FindBinary();
    // A skip or a failed ASSERT in SetUp keeps the test body from running, so the tests can use
    // redis_ without a null check.
    if (!binary) GTEST_SKIP() << "redis-server is not installed; scripts/install-deps.sh installs it";
    std::string error;
    // Two logins exist: the default user with kPassword, and "board", whose password follows the
    // ">" of the ACL rule. The user "board" may run every command, but only on keys that start
    // with "{numfall-lb}:", so a server that touched a key outside that prefix would fail in the
    // ACL cases.
    redis_ = RedisProcess::Start(*binary, dir_.Path(), error, 0,
                                 {"--requirepass", kPassword, "--user", "board", "on",
                                  std::string(">") + kUserPassword, "~{numfall-lb}:*", "+@all"});
    ASSERT_TRUE(redis_) << error;
  }

  std::string Address() const { return "127.0.0.1:" + std::to_string(redis_->Port()); }
  std::string Log() const { return dir_.Path() + "/server.log"; }

  // Looks for the password both decoded and as typed in the URL, since a message could quote
  // either form. The "wrong-" password of the refusal test contains kPasswordInUrl, so echoing
  // that one is caught as well.
  void ExpectNoSecretIn(const std::string& text) {
    EXPECT_EQ(text.find(kPassword), std::string::npos) << text;
    EXPECT_EQ(text.find(kPasswordInUrl), std::string::npos) << text;
    EXPECT_EQ(text.find(kUserPassword), std::string::npos) << text;
  }

  // Members are destroyed in reverse order, so redis_ goes before the folder it was started in.
  // Keep dir_ declared first.
  TempDir dir_;
  std::unique_ptr<RedisProcess> redis_;
};

TEST_F(RedisAuth, EachWayOfGivingCredentialsServes) {
  struct Case {
    const char* what;
    std::string url;
    std::vector<std::string> env;
  };
  const std::vector<Case> cases{
      {"password in the URL", "redis://:" + std::string(kPasswordInUrl) + "@" + Address(), {}},
      {"ACL user in the URL", "redis://board:" + std::string(kUserPassword) + "@" + Address(), {}},
      {"password from the environment", "redis://" + Address(),
       {std::string("NUMFALL_LB_REDIS_PASSWORD=") + kPassword}},
      {"ACL user from the environment", "redis://" + Address(),
       {"NUMFALL_LB_REDIS_USER=board", std::string("NUMFALL_LB_REDIS_PASSWORD=") + kUserPassword}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    // A rate limit of 0 turns the limiter off. The access log is on so that the search for secrets
    // also covers the lines written for each request.
    auto server = ServerProcess::Start({"--store", c.url, "--rate-limit", "0", "--access-log"}, Log(), error, c.env);
    ASSERT_TRUE(server) << error;
    {
      // The inner block destroys the client before Stop, so the exit status is checked without
      // this client's connection still open.
      Client client(ClientOptions{server->Url(), 5000, ""});
      // The four servers share one Redis, so n gives each case its own name, auth0 to auth3. A
      // repeated name would also spoil the count at the end.
      auto player = client.Register("auth" + std::to_string(n++));
      ASSERT_TRUE(player) << player.error.message;
      EXPECT_TRUE(client.Submit(SubmitRequest{player.value->name, player.value->token, 42}));
      EXPECT_TRUE(client.Health());
    }
    // Stopping comes before reading the log, so that whatever the server writes while it shuts
    // down is searched too.
    EXPECT_EQ(server->Stop(), 0);
    ExpectNoSecretIn(ReadFile(Log()));
  }
  // ":4" is the raw integer reply of the Redis protocol: one field in the names hash for each
  // case. It shows that the registrations landed in this Redis and not in some other store.
  EXPECT_EQ(redis_->Command({"HLEN", "{numfall-lb}:names"}, kPassword), ":4") << "all four reached this Redis";
}

TEST_F(RedisAuth, MissingOrWrongCredentialsStopTheStartWithOneSentence) {
  struct Case {
    const char* what;
    std::string url;
    const char* says;
  };
  // Without a password the connection opens and Redis itself answers NOAUTH to a command. With a
  // wrong password or an unknown user it is the login that fails, which the server reports in its
  // own words.
  const std::vector<Case> cases{
      {"no password", "redis://" + Address(), "NOAUTH"},
      {"wrong password", "redis://:wrong-" + std::string(kPasswordInUrl) + "@" + Address(), "refused our credentials"},
      {"wrong user", "redis://nobody:" + std::string(kUserPassword) + "@" + Address(), "refused our credentials"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RunToExit(ServerBinary(), {"--store", c.url, "--port", "0"}, Log()), 1);
    const std::string out = ReadFile(Log());
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    // The cases share one log path, so a count of exactly one line also relies on each run
    // starting the log afresh.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "one sentence: " << out;
    ExpectNoSecretIn(out);
  }
}

TEST_F(RedisAuth, TlsToRedisIsRefusedWithTheReason) {
  // Status 2 is what the startup tests expect for a setting the server does not accept; status 1
  // is for a start that fails with settings it understood. A rediss URL belongs to the first kind,
  // even though a Redis is running at that address.
  EXPECT_EQ(RunToExit(ServerBinary(), {"--store", "rediss://:" + std::string(kPasswordInUrl) + "@" + Address()},
                      Log()),
            2);
  const std::string out = ReadFile(Log());
  EXPECT_NE(out.find("no TLS"), std::string::npos) << out;
  ExpectNoSecretIn(out);
}

}  // namespace
}  // namespace nf::lb
