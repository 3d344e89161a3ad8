// The SQLite store at a million players, over loopback: fills a board as an older
// server left it (no counts yet), starts the real server on it, which counts it
// once, then measures health, the rank of the last player and the top 100 on their
// own, and 16 writers' submissions with ranks, top-100 reads and health calls
// running beside them. Exits 1 when a goal is missed: p99 under 5 ms for a
// submission and under 10 ms for a rank.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <vector>

#include "client/leaderboard_client.hpp"
#include "latencies.hpp"
#include "support/child_process.hpp"

namespace {

using namespace nf::lb;
using bench::Clock;
using bench::MsSince;
using bench::Percentile;

// The defaults a run uses when no flag overrides them. ParseOptions checks the bounds after
// reading the flags, so a new default must also lie within them.
struct Options {
  int players = 1'000'000;
  int writers = 16;
  int submissionsPerWriter = 1000;
};

// Both goals are compared with a strict less-than in main, in milliseconds. The rank goal applies
// twice: to the idle samples and to those taken under load.
constexpr double kSubmitGoalMs = 5;
constexpr double kRankGoalMs = 10;
// Every loop below also stops here, whatever it has left to do.
constexpr auto kDeadline = std::chrono::seconds(240);

// The board of a server from before the counts: the players table and its index,
// `players` fillers with bests from 1 to 10^8 and one last player with 0.
bool FillOldBoard(const std::string& path, int players) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  // One script for one sqlite3_exec call. The switch to WAL stands before BEGIN because SQLite
  // cannot make it inside a transaction. Every filler has at least 1, so "last" with 0 sorts
  // behind all of them: with 1,000,000 fillers it is player 1,000,001, the deepest rank to ask
  // for. The index comes after the inserts, so it is built once from the full table instead of
  // being updated per row.
  const std::string sql =
      "PRAGMA journal_mode=WAL; BEGIN;"
      "CREATE TABLE players(name_key TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, "
      "token_hash TEXT NOT NULL, best INTEGER CHECK (best IS NULL OR best >= 0));"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(players) +
      ") INSERT INTO players SELECT printf('filler%07d', i), printf('Filler%07d', i), 'x', "
      "abs(random()) % 100000000 + 1 FROM n;"
      "INSERT INTO players VALUES('last', 'Last', 'x', 0);"
      "CREATE INDEX players_by_best ON players(best DESC, name_key);"
      "COMMIT;";
  char* error = nullptr;
  const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
  if (!ok) std::printf("board_scale: filling failed: %s\n", error);
  // The message must be printed before this frees it. After a success the pointer is still null,
  // which sqlite3_free accepts. Closing the connection then rolls back a transaction that a failed
  // script left open.
  sqlite3_free(error);
  sqlite3_close(db);
  return ok;
}

// Percentile takes its samples by value, so each call sorts its own copy and `ms` keeps its order.
// With 500 samples, p99 is index 494 after sorting (0.99 * 499 + 0.5, cut to a whole number), and
// 1.0 picks the largest. An empty list prints zeros.
void Report(const char* what, const std::vector<double>& ms) {
  std::printf("  %-34s %7zu calls  p50 %7.3f ms  p99 %7.3f ms  max %8.3f ms\n", what, ms.size(),
              Percentile(ms, 0.5), Percentile(ms, 0.99), Percentile(ms, 1.0));
}

struct Idle {
  std::vector<double> health, rankLast, top;
};

// One client makes all the calls in turn, before MeasureLoaded starts its threads, so the figures
// contain no competition from this program.
Idle MeasureIdle(const std::string& url) {
  Client c(ClientOptions{url, 5000, ""});
  Idle idle;
  idle.health = bench::TimeEach(500, [&](int) { c.Health(); });
  idle.rankLast = bench::TimeEach(500, [&](int) { c.Rank("last"); });
  idle.top = bench::TimeEach(200, [&](int) { c.Top(100); });
  return idle;
}

// Shared by the threads of the loaded phase without a lock: each writer appends only to its own
// entry of `submits`, and `ranks`, `tops` and `health` each have a single appending thread. Only
// `errors` is touched by several, hence the atomic. Read the vectors only after the threads are
// joined.
struct Loaded {
  std::vector<std::vector<double>> submits;
  std::vector<double> ranks, tops, health;
  std::atomic<int> errors{0};
  double seconds = 0;
};

void Writer(const std::string& url, int index, int count, Clock::time_point deadline, Loaded& out) {
  Client c(ClientOptions{url, 5000, ""});
  auto player = c.Register("writer" + std::to_string(index));
  if (!player) {
    out.errors++;
    return;
  }
  // Seeding from the index gives each writer its own sequence, the same on every run.
  std::mt19937_64 rng(static_cast<std::uint64_t>(index) + 1);
  // This reference stays valid only because MeasureLoaded sizes the outer vector before any writer
  // starts and does not resize it afterwards.
  auto& ms = out.submits[static_cast<size_t>(index)];
  ms.reserve(static_cast<size_t>(count));
  // The deadline is checked between calls, so a submission already under way finishes even when it
  // runs past it.
  for (int i = 0; i < count && Clock::now() < deadline; ++i) {
    const auto start = Clock::now();
    const auto r = c.Submit(SubmitRequest{player.value->name, player.value->token,
                                          static_cast<std::int64_t>(rng() % 100'000'000)});
    ms.push_back(MsSince(start));
    if (!r) out.errors++;
  }
}

// Readers run until the writers are done: ranks deep in the board, the top 100,
// and health at a polite 20 calls a second.
void Readers(const std::string& url, const std::atomic<bool>& done, Loaded& out) {
  // Each thread has its own Client because a Client is not thread-safe. Ranks and top-100 reads
  // follow one another without a pause; only the health loop sleeps.
  std::thread ranks([&] {
    Client c(ClientOptions{url, 5000, ""});
    while (!done) {
      const auto start = Clock::now();
      if (!c.Rank("last")) out.errors++;
      out.ranks.push_back(MsSince(start));
    }
  });
  std::thread tops([&] {
    Client c(ClientOptions{url, 5000, ""});
    while (!done) {
      const auto start = Clock::now();
      if (!c.Top(100)) out.errors++;
      out.tops.push_back(MsSince(start));
    }
  });
  Client c(ClientOptions{url, 5000, ""});
  while (!done) {
    const auto start = Clock::now();
    if (!c.Health()) out.errors++;
    out.health.push_back(MsSince(start));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ranks.join();
  tops.join();
}

void MeasureLoaded(const std::string& url, const Options& o, Loaded& out) {
  out.submits.resize(static_cast<size_t>(o.writers));
  std::atomic<bool> done{false};
  std::thread readers(Readers, url, std::cref(done), std::ref(out));
  const auto start = Clock::now();
  std::vector<std::thread> writers;
  for (int w = 0; w < o.writers; ++w) {
    writers.emplace_back(Writer, url, w, o.submissionsPerWriter, start + kDeadline, std::ref(out));
  }
  for (std::thread& t : writers) t.join();
  // Taken once the last writer has finished and before the readers are told to stop, so their last
  // calls do not lower the submission rate.
  out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Must be set before the join, since the readers loop until they see it.
  done = true;
  readers.join();
}

bool ParseOptions(int argc, char** argv, Options& o) {
  // Reads flag and value in pairs and stops before a flag that lacks its value; the odd-argc test
  // below then refuses it. With "--players 5000 --writers", argc is 4, one pair is read and the
  // result is false. Text that atoi turns into 0 fails every lower bound.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (flag == "--players") o.players = value;
    else if (flag == "--writers") o.writers = value;
    else if (flag == "--submissions") o.submissionsPerWriter = value;
    else return false;
  }
  return argc % 2 == 1 && o.players >= 1000 && o.players <= 2'000'000 && o.writers >= 1 &&
         o.writers <= 64 && o.submissionsPerWriter >= 1 && o.submissionsPerWriter <= 100'000;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr, "usage: numfall_lb_board_scale [--players 1000..2000000] [--writers 1..64] "
                         "[--submissions N per writer]\n");
    return 2;
  }
  // Declared before `server`, so it is destroyed after it: the database and the log lie in this
  // folder.
  testing::TempDir dir;
  const std::string db = dir.Path() + "/board.sqlite3";
  auto start = Clock::now();
  if (!FillOldBoard(db, o.players)) return 1;
  std::printf("board_scale: %d players filled in %.1f s\n", o.players + 1, MsSince(start) / 1000);

  std::string error;
  start = Clock::now();
  auto server = testing::ServerProcess::Start({"--db", db, "--rate-limit", "0", "--threads", "32"},
                                              dir.Path() + "/server.log", error);
  if (!server) {
    std::printf("board_scale: FAILED: %s\n", error.c_str());
    return 1;
  }
  std::printf("board_scale: the server counted the board and listened after %.1f s\n", MsSince(start) / 1000);

  const Idle idle = MeasureIdle(server->Url());
  std::printf("board_scale: on its own, at %d players\n", o.players + 1);
  Report("health", idle.health);
  Report("rank of the last player", idle.rankLast);
  Report("top 100", idle.top);

  Loaded loaded;
  MeasureLoaded(server->Url(), o, loaded);
  std::vector<double> submits;
  // The samples are merged because an overall p99 cannot be worked out from each writer's own p99.
  for (const auto& w : loaded.submits) submits.insert(submits.end(), w.begin(), w.end());
  std::printf("board_scale: %d writers, %zu submissions in %.2f s: %.0f submissions/s; errors %d\n",
              o.writers, submits.size(), loaded.seconds, static_cast<double>(submits.size()) / loaded.seconds,
              loaded.errors.load());
  Report("submission", submits);
  Report("rank of the last player, meanwhile", loaded.ranks);
  Report("top 100, meanwhile", loaded.tops);
  Report("health at 20/s, meanwhile", loaded.health);
  // Stopped before the verdict because the server's exit status is part of it.
  const int exitStatus = server->Stop();

  const bool ok = loaded.errors == 0 && exitStatus == 0 && Percentile(submits, 0.99) < kSubmitGoalMs &&
                  Percentile(idle.rankLast, 0.99) < kRankGoalMs && Percentile(loaded.ranks, 0.99) < kRankGoalMs;
  std::printf("board_scale: goals p99 submission < %.0f ms, rank < %.0f ms; server exit %d: %s\n", kSubmitGoalMs,
              kRankGoalMs, exitStatus, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
