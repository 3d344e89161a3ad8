// The SQLite store on its own file: ranks from the table of counts agree with a count
// of the board however bests move, writers grouped into one commit each get their
// own outcome, an older board is counted when it is opened, and a read never waits
// for a write that is stuck behind another writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <random>
#include <sqlite3.h>
#include <thread>

#include "service/sqlite_store.hpp"
#include "support/child_process.hpp"

namespace nf::lb {
namespace {

using testing::TempDir;
using Clock = std::chrono::steady_clock;

// The rank a board of bests gives `best`: 1 + the players strictly above it.
std::int64_t CountedRank(const std::map<std::string, std::int64_t>& bests, std::int64_t best) {
  return 1 + std::count_if(bests.begin(), bests.end(), [&](const auto& b) { return b.second > best; });
}

// Another connection to the same file, as a second process would hold one.
class RawDb {
 public:
  explicit RawDb(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    sqlite3_busy_timeout(db_, 5000);
  }
  ~RawDb() { sqlite3_close(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;
  void Exec(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << error;
    sqlite3_free(error);
  }

 private:
  sqlite3* db_ = nullptr;
};

class SqliteStoreTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.Path() + "/board.sqlite3"; }

  void Join(SqliteStore& store, const std::string& key) {
    ASSERT_TRUE(store.Register(key, key, std::string(64, 'a')));
  }
  std::optional<SubmitOutcome> Send(SqliteStore& store, const std::string& key, std::int64_t score) {
    return store.Submit(key, std::string(64, 'a'), score);
  }

  TempDir dir_;
};

TEST_F(SqliteStoreTest, RanksMatchACountOfTheBoardAsBestsRiseAcrossEveryDigit) {
  SqliteStore store(Path());
  // Bests on every scale up to the largest, equal ones, and raises that cross a
  // bucket's edge at each level of the counts.
  const std::vector<std::int64_t> edges{0,  1,  15,  16,  255,  256,  4095, 4096,  65535,
                                        65536, 1'000'000, (std::int64_t{1} << 40) - 1,
                                        std::int64_t{1} << 40, 9007199254740990, 9007199254740991};
  std::mt19937_64 rng(7);
  std::map<std::string, std::int64_t> bests;
  for (int p = 0; p < 40; ++p) Join(store, "p" + std::to_string(p));
  for (int round = 0; round < 400; ++round) {
    const std::string key = "p" + std::to_string(rng() % 40);
    const std::int64_t score = round % 3 == 0 ? edges[rng() % edges.size()]
                                              : static_cast<std::int64_t>(rng() % 70000);
    auto out = Send(store, key, score);
    ASSERT_TRUE(out);
    bests[key] = std::max(bests.count(key) ? bests[key] : -1, score);
    ASSERT_EQ(out->best, bests[key]);
    ASSERT_EQ(out->rank, CountedRank(bests, bests[key])) << "after " << key << " sent " << score;
  }
  for (const auto& [key, best] : bests) {
    auto rank = store.Rank(key);
    ASSERT_TRUE(rank && rank->rank);
    EXPECT_EQ(*rank->rank, CountedRank(bests, best)) << key;
  }
}

TEST_F(SqliteStoreTest, WritersAtOnceEachGetTheirOwnOutcomeAndRank) {
  SqliteStore store(Path());
  constexpr int kWriters = 12;
  constexpr int kScores = 150;
  for (int w = 0; w < kWriters; ++w) Join(store, "w" + std::to_string(w));
  std::vector<std::thread> writers;
  std::atomic<int> wrong{0};
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      // Writer w's bests are w, w + 12, w + 24, ...: distinct across writers, so
      // every rank at the end is known.
      for (int i = 0; i < kScores; ++i) {
        const std::int64_t score = w + std::int64_t{kWriters} * i;
        auto out = Send(store, "w" + std::to_string(w), score);
        if (!out || out->best != score || !out->improved || out->name != "w" + std::to_string(w)) wrong++;
      }
    });
  }
  for (std::thread& t : writers) t.join();
  EXPECT_EQ(wrong.load(), 0) << "a reply carried another submission's outcome";
  for (int w = 0; w < kWriters; ++w) {
    auto rank = store.Rank("w" + std::to_string(w));
    ASSERT_TRUE(rank && rank->rank);
    EXPECT_EQ(*rank->rank, kWriters - w) << "w" << w;
  }
}

TEST_F(SqliteStoreTest, ABoardFromBeforeTheCountsIsCountedWhenOpened) {
  {
    RawDb old(Path());
    old.Exec(
        "CREATE TABLE players(name_key TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, "
        "token_hash TEXT NOT NULL, best INTEGER CHECK (best IS NULL OR best >= 0));"
        "CREATE INDEX players_by_best ON players(best DESC, name_key);"
        "INSERT INTO players VALUES ('ann','Ann','h',500), ('bob','Bob','h',90000), "
        "('cy','Cy','h',500), ('dee','Dee','h',NULL), ('eve','Eve','h',7);");
  }
  SqliteStore store(Path());
  const std::vector<std::pair<std::string, std::int64_t>> expected{
      {"bob", 1}, {"ann", 2}, {"cy", 2}, {"eve", 4}};
  for (const auto& [key, rank] : expected) {
    auto r = store.Rank(key);
    ASSERT_TRUE(r && r->rank) << key;
    EXPECT_EQ(*r->rank, rank) << key;
  }
  Join(store, "fay");
  EXPECT_EQ(Send(store, "fay", 1000)->rank, 2) << "a new best is counted on top of the old ones";
  EXPECT_EQ(store.Rank("ann")->rank, 3);
}

TEST_F(SqliteStoreTest, TheWalStaysSmallUnderSteadyWrites) {
  // Checkpoints run beside the writer: without one due when the WAL has grown,
  // a burst of commits between two rounds of the checkpointer leaves it tens of
  // megabytes long, and a WAL file never shrinks back.
  SqliteStore store(Path());
  for (int p = 0; p < 50; ++p) Join(store, "p" + std::to_string(p));
  for (int i = 0; i < 4000; ++i) ASSERT_TRUE(Send(store, "p" + std::to_string(i % 50), i));
  const auto walBytes = std::filesystem::file_size(Path() + "-wal");
  EXPECT_LT(walBytes, 12U << 20) << "SQLite's own limit is 1000 pages (4 MB) before a checkpoint";
}

TEST_F(SqliteStoreTest, ReadsAnswerWhileAWriteWaitsForTheFile) {
  SqliteStore store(Path());
  Join(store, "ann");
  ASSERT_TRUE(Send(store, "ann", 10));
  // Another process holds the write lock: our write waits in its busy timeout.
  RawDb other(Path());
  other.Exec("BEGIN IMMEDIATE");
  auto write = std::async(std::launch::async, [&] { return Send(store, "ann", 20); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto start = Clock::now();
  auto rank = store.Rank("ann");
  auto top = store.Top(10);
  const auto waited = Clock::now() - start;
  other.Exec("COMMIT");
  EXPECT_LT(waited, std::chrono::seconds(1)) << "the reads queued behind the waiting write";
  ASSERT_TRUE(rank && rank->best);
  EXPECT_EQ(*rank->best, 10) << "a read sees the last committed best";
  ASSERT_EQ(top.size(), 1U);
  EXPECT_EQ(write.get()->best, 20) << "the write goes through once the file is free";
}

}  // namespace
}  // namespace nf::lb
