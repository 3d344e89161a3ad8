// The leaderboard's bounded load test: 16 clients send 20,000 submissions over
// loopback to a real server, once on SQLite and once on Redis, then check that every
// stored best is the highest score sent. Prints submissions per second and latency.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "client/leaderboard_client.hpp"
#include "support/child_process.hpp"

namespace {

using namespace nf::lb;
using Clock = std::chrono::steady_clock;

struct Options {
  int clients = 16;
  int submissions = 20000;
  int playersPerClient = 4;
  std::string stores = "both";
};

// Each loop stops by itself: after its share of submissions, at the first error, or
// when the whole run passes this deadline.
constexpr auto kDeadline = std::chrono::seconds(120);

struct Player {
  std::string name;
  std::string token;
  std::int64_t sentBest = -1;
};

struct ClientResult {
  std::vector<Player> players;
  std::vector<double> latenciesMs;
  int errors = 0;
  int wrongReplies = 0;  // a reply whose best is not the highest score sent so far
  std::string firstError;
};

void RunClient(const std::string& url, int index, int count, int playersPerClient,
               Clock::time_point deadline, ClientResult& out) {
  Client client(ClientOptions{url, 5000, ""});
  for (int p = 0; p < playersPerClient; ++p) {
    const std::string name = "load" + std::to_string(index) + "-" + std::to_string(p);
    auto reg = client.Register(name);
    if (!reg) {
      out.errors++;
      out.firstError = "register: " + reg.error.message;
      return;
    }
    out.players.push_back(Player{reg.value->name, reg.value->token, -1});
  }
  std::mt19937_64 rng(static_cast<std::uint64_t>(index) * 7919 + 1);
  std::uniform_int_distribution<std::int64_t> score(0, 1000000);
  out.latenciesMs.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count && Clock::now() < deadline; ++i) {
    Player& player = out.players[static_cast<size_t>(i % playersPerClient)];
    const std::int64_t value = score(rng);
    const auto start = Clock::now();
    auto reply = client.Submit(SubmitRequest{player.name, player.token, value});
    out.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!reply) {
      out.errors++;
      if (out.firstError.empty()) out.firstError = "submit: " + reply.error.message;
      if (out.errors > 10) return;
      continue;
    }
    player.sentBest = std::max(player.sentBest, value);
    if (reply.value->best != player.sentBest) out.wrongReplies++;
  }
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

// Every player's stored best and rank, read back through the protocol.
int CountStoredMismatches(const std::string& url, const std::vector<ClientResult>& results) {
  Client client(ClientOptions{url, 5000, ""});
  int mismatches = 0;
  for (const ClientResult& r : results) {
    for (const Player& p : r.players) {
      auto rank = client.Rank(p.name);
      const bool sent = p.sentBest >= 0;
      if (!rank || rank.value->best.has_value() != sent || (sent && *rank.value->best != p.sentBest)) {
        mismatches++;
      }
    }
  }
  return mismatches;
}

bool RunStore(const std::string& kind, const Options& o) {
  testing::TempDir dir;
  std::string error;
  std::unique_ptr<testing::RedisProcess> redis;
  std::vector<std::string> args{"--rate-limit", "0", "--threads", std::to_string(o.clients + 8)};
  if (kind == "redis") {
    auto binary = testing::RedisProcess::FindBinary();
    if (!binary) {
      std::printf("%s: skipped: redis-server is not installed (scripts/install-deps.sh installs it)\n", kind.c_str());
      return true;
    }
    redis = testing::RedisProcess::Start(*binary, dir.Path(), error);
    if (!redis) {
      std::printf("%s: FAILED: %s\n", kind.c_str(), error.c_str());
      return false;
    }
    args.insert(args.end(), {"--store", redis->Url()});
  } else {
    args.insert(args.end(), {"--db", dir.Path() + "/load.sqlite3"});
  }
  auto server = testing::ServerProcess::Start(args, dir.Path() + "/server.log", error);
  if (!server) {
    std::printf("%s: FAILED: %s\n", kind.c_str(), error.c_str());
    return false;
  }

  std::vector<ClientResult> results(static_cast<size_t>(o.clients));
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  const auto deadline = start + kDeadline;
  for (int c = 0; c < o.clients; ++c) {
    const int share = o.submissions / o.clients + (c < o.submissions % o.clients ? 1 : 0);
    threads.emplace_back(RunClient, server->Url(), c, share, o.playersPerClient, deadline,
                         std::ref(results[static_cast<size_t>(c)]));
  }
  for (std::thread& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<double> latencies;
  int errors = 0, wrong = 0, players = 0;
  std::string firstError;
  for (const ClientResult& r : results) {
    latencies.insert(latencies.end(), r.latenciesMs.begin(), r.latenciesMs.end());
    errors += r.errors;
    wrong += r.wrongReplies;
    players += static_cast<int>(r.players.size());
    if (firstError.empty()) firstError = r.firstError;
  }
  const int mismatches = CountStoredMismatches(server->Url(), results);
  const int exitStatus = server->Stop();
  const bool complete = static_cast<int>(latencies.size()) == o.submissions;
  const bool ok = errors == 0 && wrong == 0 && mismatches == 0 && complete && exitStatus == 0;
  std::printf(
      "%s: %zu submissions by %d clients in %.2f s: %.0f submissions/s, latency p50 %.3f ms, "
      "p99 %.3f ms, max %.3f ms; errors %d, wrong replies %d, stored bests that differ from "
      "those sent %d of %d players; server exit %d: %s\n",
      kind.c_str(), latencies.size(), o.clients, seconds, static_cast<double>(latencies.size()) / seconds,
      Percentile(latencies, 0.50), Percentile(latencies, 0.99), Percentile(latencies, 1.0), errors, wrong,
      mismatches, players, exitStatus, ok ? "ok" : "FAILED");
  if (!firstError.empty()) std::printf("%s: first error: %s\n", kind.c_str(), firstError.c_str());
  return ok;
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (flag == "--clients") o.clients = std::atoi(value);
    else if (flag == "--submissions") o.submissions = std::atoi(value);
    else if (flag == "--store") o.stores = value;
    else return false;
  }
  return o.clients >= 1 && o.clients <= 256 && o.submissions >= o.clients && o.submissions <= 1000000 &&
         (o.stores == "both" || o.stores == "sqlite" || o.stores == "redis");
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: numfall_lb_load [--clients 1..256] [--submissions N] [--store sqlite|redis|both]\n");
    return 2;
  }
  bool ok = true;
  if (o.stores != "redis") ok = RunStore("sqlite", o) && ok;
  if (o.stores != "sqlite") ok = RunStore("redis", o) && ok;
  return ok ? 0 : 1;
}
