// The service when its Redis goes away and comes back: 503 with a clear error while
// it is gone, and service again once it is back, without a restart.
#include <gtest/gtest.h>

#include "client/leaderboard_client.hpp"
#include "support/child_process.hpp"

namespace nf::lb {
namespace {

using testing::RedisProcess;
using testing::ServerProcess;
using testing::TempDir;

TEST(RedisOutage, AnswersUnavailableWhileRedisIsDownAndRecoversWhenItReturns) {
  auto binary = RedisProcess::FindBinary();
  if (!binary) GTEST_SKIP() << "redis-server is not installed; scripts/install-deps.sh installs it";
  TempDir dir;
  std::string error;
  auto redis = RedisProcess::Start(*binary, dir.Path(), error);
  ASSERT_TRUE(redis) << error;
  const int port = redis->Port();
  auto server = ServerProcess::Start({"--store", redis->Url(), "--rate-limit", "0"},
                                     dir.Path() + "/server.log", error);
  ASSERT_TRUE(server) << error;
  Client client(ClientOptions{server->Url(), 5000, ""});
  auto ann = client.Register("Ann");
  ASSERT_TRUE(ann);

  redis.reset();
  auto health = client.Health();
  EXPECT_EQ(health.status, 503);
  EXPECT_EQ(health.error.code, ErrorCode::kStoreUnavailable);
  auto submit = client.Submit(SubmitRequest{"Ann", ann.value->token, 10});
  EXPECT_EQ(submit.status, 503) << "a client keeps this score and sends it later";
  EXPECT_EQ(submit.error.code, ErrorCode::kStoreUnavailable);

  redis = RedisProcess::Start(*binary, dir.Path(), error, port);
  ASSERT_TRUE(redis) << error;
  EXPECT_TRUE(client.Health()) << "the server reconnects by itself";
  EXPECT_TRUE(client.Register("Bob"));
  EXPECT_EQ(server->Stop(), 0);
}

}  // namespace
}  // namespace nf::lb
