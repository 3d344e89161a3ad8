// The service's settings, read from the command line over the environment.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "service/redis_store.hpp"

namespace nf::lb {

struct Settings {
  int port = 8787;
  std::string bind = "127.0.0.1";
  std::string dbPath = "numfall-leaderboard.sqlite3";
  std::optional<RedisAddress> redis;  // set: Redis; empty: SQLite at dbPath
  double rateLimit = 20;              // requests per second per address; 0 = off
  double burst = 60;
  int threads = 16;
  bool accessLog = false;
  std::vector<std::string> corsOrigins;    // pages that may call from a browser; none by default
  std::vector<std::string> trustedProxies;  // peers whose X-Forwarded-For is believed
  int maxConnections = 8192;
  int maxConnectionsPerAddress = 2048;      // a trusted proxy has no such cap
  double requestSeconds = 5;                // from a request's first byte to its last
  double drainSeconds = 5;                  // on SIGTERM, how long requests in progress may take
  double registrationsPerHour = 30;         // per client address; 0 = off, as is rateLimit 0
};

struct SettingsResult {
  std::optional<Settings> settings;  // empty on an error or after --help
  std::string error;                 // one sentence, for stderr and exit status 2
  bool help = false;
};

// Environment look-up; tests pass a table instead of the process's environment.
using EnvLookup = std::function<const char*(const char*)>;

SettingsResult ParseSettings(const std::vector<std::string>& args, const EnvLookup& env);

const char* SettingsUsage();

}  // namespace nf::lb
