// Health when the store can read but not write: a SQLite file on a full disk or
// one that cannot be written at all, a Redis out of memory. Health answers 503 and
// says what still works, the board stays readable, and health turns back to 200
// once writes work again.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <httplib.h>
#include <sys/resource.h>
#include <unistd.h>

#include "client/leaderboard_client.hpp"
#include "protocol/endpoints.hpp"
#include "support/child_process.hpp"

namespace nf::lb {
namespace {

using testing::RedisProcess;
using testing::ServerProcess;
using testing::TempDir;

class StoreHealth : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> args) {
    args.insert(args.end(), {"--rate-limit", "0"});
    std::string error;
    server_ = ServerProcess::Start(args, dir_.Path() + "/server.log", error);
    ASSERT_TRUE(server_) << error;
    client_ = std::make_unique<Client>(ClientOptions{server_->Url(), 5000, ""});
  }

  std::string SqlitePath() const { return dir_.Path() + "/board.sqlite3"; }

  // Registers fresh players until one is refused, for at most `tries`: the status
  // of the refusal, or 201 when every one went through.
  int RegisterUntilRefused(int tries) {
    for (int i = 0; i < tries; ++i) {
      auto r = client_->Register("p" + std::to_string(next_++));
      if (!r) return r.status;
    }
    return 201;
  }

  std::string RawHealth() {
    httplib::Client http("127.0.0.1", server_->Port());
    auto res = http.Get(path::kHealth);
    return res ? res->body : "";
  }

  void ExpectReadsOnly(const std::string& why) {
    auto health = client_->Health();
    EXPECT_EQ(health.status, 503) << why;
    EXPECT_EQ(health.error.code, ErrorCode::kStoreUnavailable) << why;
    const std::string raw = RawHealth();
    EXPECT_NE(raw.find("\"status\":\"read_only\""), std::string::npos) << why << ": " << raw;
    EXPECT_NE(raw.find("\"reads\":true"), std::string::npos) << why << ": " << raw;
    EXPECT_NE(raw.find("\"writes\":false"), std::string::npos) << why << ": " << raw;
    EXPECT_TRUE(client_->Top(100)) << "the board stays readable: " << why;
  }

  // A write verdict is probed again on the next call after a failure; a bounded
  // wait all the same, for a store that takes a moment.
  bool HealthTurnsOk() {
    for (int i = 0; i < 50; ++i) {
      if (client_->Health()) return true;
      usleep(100 * 1000);
    }
    return false;
  }

  TempDir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<Client> client_;
  int next_ = 0;
};

// The server's own file-size limit set to one byte: every write that would grow a
// file fails as on a full disk (EFBIG), while the room the files already have is
// still used. The signal a process gets for it is ignored here, and so in the
// server, which inherits that.
void LimitFileSize(pid_t pid, rlim_t bytes) {
  const rlimit limit{bytes, RLIM_INFINITY};
  ASSERT_EQ(prlimit(pid, RLIMIT_FSIZE, &limit, nullptr), 0) << "prlimit needs the same user";
}

TEST_F(StoreHealth, SqliteOnAFullDiskAnswers503UntilSpaceComesBack) {
  std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_NO_FATAL_FAILURE(Start({"--db", SqlitePath()}));
  ASSERT_EQ(RegisterUntilRefused(5), 201);
  ASSERT_TRUE(client_->Health());

  LimitFileSize(server_->Pid(), 1);
  EXPECT_EQ(RegisterUntilRefused(5000), 503) << "writes should fail once the files may not grow";
  ExpectReadsOnly("a full disk");
  LimitFileSize(server_->Pid(), RLIM_INFINITY);
  EXPECT_TRUE(HealthTurnsOk());
  EXPECT_EQ(RegisterUntilRefused(5), 201);
  EXPECT_EQ(server_->Stop(), 0);
}

// Takes the immutable flag off again, so that the folder can be removed even when
// the test fails half-way.
struct Unlock {
  std::string path;
  ~Unlock() { (void)std::system(("chattr -i " + path + " 2>/dev/null").c_str()); }
};

TEST_F(StoreHealth, SqliteOnAFileThatCannotBeWrittenServesReadsAndSaysSo) {
  {
    ASSERT_NO_FATAL_FAILURE(Start({"--db", SqlitePath()}));
    ASSERT_EQ(RegisterUntilRefused(3), 201);
    ASSERT_EQ(server_->Stop(), 0);
  }
  // Immutable, which even root cannot write (a chmod would not stop root).
  const std::string lock = "chattr +i " + SqlitePath() + " 2>/dev/null";
  if (std::system(lock.c_str()) != 0) GTEST_SKIP() << "chattr +i is not available here";
  const Unlock unlock{SqlitePath()};
  ASSERT_NO_FATAL_FAILURE(Start({"--db", SqlitePath()}));
  EXPECT_EQ(RegisterUntilRefused(1), 503);
  ExpectReadsOnly("an immutable file");
  EXPECT_TRUE(client_->Rank("p0")) << "players already there can still look up their rank";
  EXPECT_EQ(server_->Stop(), 0);
}

TEST_F(StoreHealth, RedisOutOfMemoryAnswers503UntilItHasRoomAgain) {
  auto binary = RedisProcess::FindBinary();
  if (!binary) GTEST_SKIP() << "redis-server is not installed; scripts/install-deps.sh installs it";
  std::string error;
  auto redis = RedisProcess::Start(*binary, dir_.Path(), error);
  ASSERT_TRUE(redis) << error;
  ASSERT_NO_FATAL_FAILURE(Start({"--store", redis->Url()}));
  ASSERT_EQ(RegisterUntilRefused(3), 201);

  ASSERT_EQ(redis->Command({"CONFIG", "SET", "maxmemory", "1"}), "+OK");
  ASSERT_EQ(redis->Command({"CONFIG", "SET", "maxmemory-policy", "noeviction"}), "+OK");
  EXPECT_EQ(RegisterUntilRefused(1), 500) << "Redis refuses the write itself (OOM)";
  ExpectReadsOnly("a Redis out of memory");
  ASSERT_EQ(redis->Command({"CONFIG", "SET", "maxmemory", "0"}), "+OK");
  EXPECT_TRUE(HealthTurnsOk());
  EXPECT_EQ(RegisterUntilRefused(3), 201);
  EXPECT_EQ(server_->Stop(), 0);
}

}  // namespace
}  // namespace nf::lb
