// The leaderboard's bounded load test: for each number of clients (1, 16, 64, 256
// and 2,000 unless told), each store and each way of connecting (keep-alive, and
// "Connection: close" for every request), the clients send submissions over
// loopback for a fixed time while two readers fetch the top 100 at a steady pace. Prints one row a
// run: submissions/s, latency p50/p99 of the steady requests, p99 of each client's
// first (the connect burst at the start), clients that got nothing through
// (starved), and the top-100 reads. Then reads every player back: a best lower than one the
// server acknowledged, or higher than any sent, is a lost or invented write, and
// fails the run. With --url it drives a server already running (the scale-out
// test's proxy) instead of starting one.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <sstream>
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

struct Options {
  std::vector<int> clients{1, 16, 64, 256, 2000};
  std::vector<bool> keepAlive{true, false};
  std::vector<std::string> stores{"sqlite", "redis"};
  double seconds = 3;
  std::string url;     // set: drive this server, started elsewhere
  std::string caFile;  // for an https url
  std::string prefix = "load";
};

// Two readers at 100 top-100 reads a second each: the board screens of players
// looking on, paced so that they stay readers and do not become a second load.
constexpr int kReaders = 2;
constexpr auto kReadEvery = std::chrono::milliseconds(10);
constexpr int kClientTimeoutMs = 5000;
constexpr auto kRetryPause = std::chrono::milliseconds(20);
// Registration before a run's clock starts; a client not registered by then counts
// as starved.
constexpr auto kRegistrationWindow = std::chrono::seconds(20);

struct Run {
  int clients = 0;
  bool keepAlive = true;
};

struct ClientTally {
  // A client's first submission of a run is counted apart: its connection went
  // idle while the others registered and the server closed it, so every client
  // connects again at the start, all at once. The burst is reported as it is,
  // and does not hide in the steady figures.
  std::optional<double> firstMs;
  std::vector<double> latenciesMs;
  int acknowledged = 0;
  int errors = 0;
  int wrongReplies = 0;  // an acknowledged best below this client's highest acknowledged
  std::string name, token;
  std::int64_t sentMax = -1, ackedMax = -1;
  std::string firstError;
  std::vector<int> perSecond;  // acknowledged submissions in each second of the run
};

// Clients of a closing run send from 127.0.0.2 to 127.0.0.201 in turn: each
// request takes a fresh port, and one address alone would run out of them.
std::string SourceFor(const Run& run, int index) {
  return run.keepAlive ? "" : "127.0.0." + std::to_string(2 + index % 200);
}

void RunClient(const Options& o, const Run& run, int index, const std::string& prefix,
               Clock::time_point start, Clock::time_point end, ClientTally& out) {
  Client client(ClientOptions{o.url, kClientTimeoutMs, SourceFor(run, index), run.keepAlive, o.caFile});
  // A registration whose reply was lost may have been stored: each try takes a
  // fresh name, so that a retry is not refused as taken.
  for (int attempt = 0; Clock::now() < start; ++attempt) {
    auto reg = client.Register(prefix + "-" + std::to_string(index) + "-" + std::to_string(attempt));
    if (reg) {
      out.name = reg.value->name;
      out.token = reg.value->token;
      break;
    }
    out.firstError = "register: " + reg.error.message;
  }
  if (out.name.empty()) return;
  std::this_thread::sleep_until(start);
  std::uint64_t x = static_cast<std::uint64_t>(index) * 7919 + 1;
  out.latenciesMs.reserve(static_cast<size_t>(o.seconds * 2000));
  out.perSecond.assign(static_cast<size_t>(o.seconds) + 1, 0);
  while (Clock::now() < end) {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto value = static_cast<std::int64_t>((x >> 33) % 1'000'000);
    const auto sent = Clock::now();
    auto reply = client.Submit(SubmitRequest{out.name, out.token, value});
    out.sentMax = std::max(out.sentMax, value);
    if (!reply) {
      // As the game does, a failed submission waits before it is tried again.
      out.errors++;
      if (out.firstError.empty()) out.firstError = "submit: " + reply.error.message;
      std::this_thread::sleep_for(kRetryPause);
      continue;
    }
    if (out.firstMs) {
      out.latenciesMs.push_back(MsSince(sent));
    } else {
      out.firstMs = MsSince(sent);
    }
    out.acknowledged++;
    const auto second = static_cast<size_t>(std::chrono::duration<double>(sent - start).count());
    if (second < out.perSecond.size()) out.perSecond[second]++;
    if (reply.value->best < std::max(out.ackedMax, value)) out.wrongReplies++;
    out.ackedMax = std::max(out.ackedMax, reply.value->best);
  }
}

struct ReadTally {
  std::vector<double> latenciesMs;
  int errors = 0;
};

void RunReader(const Options& o, Clock::time_point start, Clock::time_point end, ReadTally& out) {
  Client client(ClientOptions{o.url, kClientTimeoutMs, "", true, o.caFile});
  for (auto next = start; next < end; next += kReadEvery) {
    std::this_thread::sleep_until(next);
    const auto sent = Clock::now();
    if (client.Top(100)) {
      out.latenciesMs.push_back(MsSince(sent));
    } else {
      out.errors++;
    }
  }
}

// Stored bests read back: each must be at least the highest acknowledged for that
// player and at most the highest sent (a request whose reply was lost may still
// have been stored).
int CountLostWrites(const Options& o, const std::vector<ClientTally>& tallies) {
  Client client(ClientOptions{o.url, kClientTimeoutMs, "", true, o.caFile});
  int lost = 0;
  for (const ClientTally& t : tallies) {
    if (t.name.empty() || t.ackedMax < 0) continue;
    auto rank = client.Rank(t.name);
    const std::int64_t stored = rank && rank.value->best ? *rank.value->best : -1;
    if (stored < t.ackedMax || stored > t.sentMax) lost++;
  }
  return lost;
}

// Seconds of the run in which no client got a submission through.
int SilentSeconds(const std::vector<ClientTally>& tallies, double seconds) {
  int silent = 0;
  for (size_t s = 0; s < static_cast<size_t>(seconds); ++s) {
    int n = 0;
    for (const ClientTally& t : tallies) n += s < t.perSecond.size() ? t.perSecond[s] : 0;
    silent += n == 0 ? 1 : 0;
  }
  return silent;
}

bool MeasureRun(const Options& o, const std::string& store, const Run& run, int runIndex) {
  const std::string prefix = o.prefix + std::to_string(runIndex);
  std::vector<ClientTally> tallies(static_cast<size_t>(run.clients));
  std::vector<ReadTally> reads(kReaders);
  const auto start = Clock::now() + std::min<Clock::duration>(kRegistrationWindow, std::chrono::milliseconds(200 + run.clients * 10));
  const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
  std::vector<std::thread> threads;
  for (int c = 0; c < run.clients; ++c) {
    threads.emplace_back(RunClient, std::cref(o), std::cref(run), c, prefix, start, end,
                         std::ref(tallies[static_cast<size_t>(c)]));
  }
  for (int r = 0; r < kReaders; ++r) threads.emplace_back(RunReader, std::cref(o), start, end, std::ref(reads[static_cast<size_t>(r)]));
  for (std::thread& t : threads) t.join();

  std::vector<double> latencies, firsts, readLatencies;
  int errors = 0, wrong = 0, starved = 0, readErrors = 0;
  std::string firstError;
  for (const ClientTally& t : tallies) {
    latencies.insert(latencies.end(), t.latenciesMs.begin(), t.latenciesMs.end());
    if (t.firstMs) firsts.push_back(*t.firstMs);
    errors += t.errors;
    wrong += t.wrongReplies;
    starved += t.acknowledged == 0 ? 1 : 0;
    if (firstError.empty()) firstError = t.firstError;
  }
  for (const ReadTally& r : reads) {
    readLatencies.insert(readLatencies.end(), r.latenciesMs.begin(), r.latenciesMs.end());
    readErrors += r.errors;
  }
  const int lost = CountLostWrites(o, tallies);
  std::printf("%-7s %-10s %5d clients: %8.0f submissions/s  p50 %8.3f ms  p99 %8.3f ms  first p99 %8.3f ms  "
              "starved %4d  errors %5d  silent s %d  top-100 %6.0f/s p99 %8.3f ms (errors %d)  wrong %d  lost %d\n",
              store.c_str(), run.keepAlive ? "keep-alive" : "close", run.clients,
              static_cast<double>(latencies.size() + firsts.size()) / o.seconds, Percentile(latencies, 0.5),
              Percentile(latencies, 0.99), Percentile(firsts, 0.99), starved, errors, SilentSeconds(tallies, o.seconds),
              static_cast<double>(readLatencies.size()) / o.seconds, Percentile(readLatencies, 0.99), readErrors,
              wrong, lost);
  if (!firstError.empty()) std::printf("        first error: %s\n", firstError.c_str());
  std::fflush(stdout);
  return wrong == 0 && lost == 0;
}

// A private server (and Redis) for one store, or the given url.
bool MeasureStore(Options o, const std::string& store) {
  testing::TempDir dir;
  std::string error;
  std::unique_ptr<testing::RedisProcess> redis;
  std::unique_ptr<testing::ServerProcess> server;
  if (o.url.empty()) {
    std::vector<std::string> args{"--rate-limit", "0"};
    if (store == "redis") {
      auto binary = testing::RedisProcess::FindBinary();
      if (!binary) {
        std::printf("redis: skipped: redis-server is not installed (scripts/install-deps.sh installs it)\n");
        return true;
      }
      redis = testing::RedisProcess::Start(*binary, dir.Path(), error);
      if (!redis) return std::printf("redis: FAILED: %s\n", error.c_str()), false;
      args.insert(args.end(), {"--store", redis->Url()});
    } else {
      args.insert(args.end(), {"--db", dir.Path() + "/load.sqlite3"});
    }
    server = testing::ServerProcess::Start(args, dir.Path() + "/server.log", error);
    if (!server) return std::printf("%s: FAILED: %s\n", store.c_str(), error.c_str()), false;
    o.url = server->Url();
  }
  bool ok = true;
  int runIndex = 0;
  for (bool keepAlive : o.keepAlive) {
    for (int clients : o.clients) ok = MeasureRun(o, store, Run{clients, keepAlive}, runIndex++) && ok;
  }
  if (server) {
    const int status = server->Stop();
    if (status != 0) std::printf("%s: the server exited with %d\n", store.c_str(), status);
    ok = ok && status == 0;
  }
  return ok;
}

template <class T, class Fn>
bool ParseList(const std::string& text, std::vector<T>& out, Fn&& parse) {
  out.clear();
  std::stringstream ss(text);
  for (std::string item; std::getline(ss, item, ',');) {
    T value{};
    if (!parse(item, value)) return false;
    out.push_back(value);
  }
  return !out.empty();
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    bool ok = true;
    if (flag == "--clients") {
      ok = ParseList(value, o.clients, [](const std::string& s, int& v) {
        v = std::atoi(s.c_str());
        return v >= 1 && v <= 4000;
      });
    } else if (flag == "--modes") {
      ok = ParseList(value, o.keepAlive, [](const std::string& s, bool& v) {
        v = s == "keep-alive";
        return v || s == "close";
      });
    } else if (flag == "--store") {
      ok = ParseList(value, o.stores, [](const std::string& s, std::string& v) {
        v = s;
        return s == "sqlite" || s == "redis" || s == "url";
      });
    } else if (flag == "--seconds") {
      o.seconds = std::atof(value.c_str());
      ok = o.seconds >= 1 && o.seconds <= 60;
    } else if (flag == "--url") {
      o.url = value;
      o.stores = {"url"};
    } else if (flag == "--ca") {
      o.caFile = value;
    } else if (flag == "--prefix") {
      o.prefix = value;
    } else {
      ok = false;
    }
    if (!ok) return false;
  }
  return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A TLS write to a connection the far end has closed (a server killed behind the
  // proxy) raises SIGPIPE; the client sees the failed write instead.
  std::signal(SIGPIPE, SIG_IGN);
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: numfall_lb_load [--clients 1,16,64,256,2000] [--modes keep-alive,close]\n"
                 "                       [--store sqlite,redis] [--seconds 1..60]\n"
                 "                       [--url http(s)://127.0.0.1:PORT [--ca CERT.pem]] [--prefix NAME]\n");
    return 2;
  }
  bool ok = true;
  for (const std::string& store : o.stores) ok = MeasureStore(o, store) && ok;
  std::printf("load: %s\n", ok ? "ok: no acknowledged best lost" : "FAILED");
  return ok ? 0 : 1;
}
