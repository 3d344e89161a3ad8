// numfall-leaderboard: reads the settings, opens the store, serves until SIGTERM or
// SIGINT, then stops accepting, drains the requests in flight and exits 0.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include "service/http_server.hpp"
#include "service/redis_store.hpp"
#include "service/settings.hpp"
#include "service/sqlite_store.hpp"

namespace {

using nf::lb::Settings;

std::unique_ptr<nf::lb::ScoreStore> OpenStore(const Settings& s) {
  if (s.redis) return std::make_unique<nf::lb::RedisStore>(*s.redis);
  return std::make_unique<nf::lb::SqliteStore>(s.dbPath);
}

std::string Describe(const Settings& s) {
  if (s.redis) return "redis " + s.redis->host + ":" + std::to_string(s.redis->port);
  return "sqlite " + s.dbPath;
}

std::string Url(const std::string& host, int port) {
  const bool v6 = host.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

int Serve(const Settings& settings, const sigset_t& stopSignals) {
  std::unique_ptr<nf::lb::ScoreStore> store;
  try {
    store = OpenStore(settings);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "numfall-leaderboard: %s\n", e.what());
    return 1;
  }
  nf::lb::HttpServer server(*store, settings);
  const int port = server.Bind();
  if (port < 0) {
    std::fprintf(stderr, "numfall-leaderboard: cannot listen on %s (in use, or not an address of this machine)\n",
                 Url(settings.bind, settings.port).c_str());
    return 1;
  }
  std::printf("numfall-leaderboard: listening on %s (store: %s)\n", Url(settings.bind, port).c_str(),
              Describe(settings).c_str());
  std::fflush(stdout);

  // A stop may come before Run has started; it takes effect as Run begins.
  std::atomic<bool> signalled{false};
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    signalled = true;
    server.Stop();
  });
  const bool served = server.Run();
  if (!signalled) pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  if (!served && !signalled) {
    std::fprintf(stderr, "numfall-leaderboard: the listening socket failed\n");
    return 1;
  }
  std::fprintf(stderr, "numfall-leaderboard: stopped\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto parsed = nf::lb::ParseSettings(args, [](const char* name) { return std::getenv(name); });
  if (parsed.help) {
    std::fputs(nf::lb::SettingsUsage(), stdout);
    return 0;
  }
  if (!parsed.settings) {
    std::fprintf(stderr, "numfall-leaderboard: %s\n", parsed.error.c_str());
    return 2;
  }
  // Blocked before any thread starts, so every thread inherits the mask and only
  // the waiter ever sees these signals.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  return Serve(*parsed.settings, stopSignals);
}
