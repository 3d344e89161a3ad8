// Reading the settings: one table of options, each with its environment variable
// and its parser, applied first from the environment and then from the command line.
#include "service/settings.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace nf::lb {

namespace {

// Builds a Settings from its defaults, the environment and the command line, or gives one sentence
// saying what is wrong. Both sources go through the same table, whose rows parse a text, check its
// range and write it straight into the Settings. ParseSettings applies the environment first, so
// that arguments replace it, and fills in Redis credentials last, when the choice of store is
// final. The first error ends the parse and the half-filled Settings is dropped.
bool ToInt(const std::string& text, int low, int high, int& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole text has to be used up, so "80x" is refused. `out` is already written when the range
  // check fails, which does no harm because the caller then drops the settings.
  return ec == std::errc() && ptr == text.data() + text.size() && !text.empty() && out >= low &&
         out <= high;
}

bool ToNumber(const std::string& text, double low, double high, double& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // from_chars also reads "inf" and "nan", so finiteness is checked apart from the range.
  return ec == std::errc() && ptr == text.data() + text.size() && !text.empty() &&
         std::isfinite(out) && out >= low && out <= high;
}

bool ToBool(const std::string& text, bool& out) {
  if (text == "1" || text == "true" || text == "yes") return out = true, true;
  // Empty text means false, so a variable that is set but empty leaves the option off.
  if (text == "0" || text == "false" || text == "no" || text.empty()) return out = false, true;
  return false;
}

// Applies a value; returns the error sentence's tail ("must be ...") or "" when fine.
using Apply = const char* (*)(Settings&, const std::string&);

struct Option {
  const char* flag;
  const char* env;
  // When false, the command line takes no value after the flag and applies "1"; the environment
  // variable still carries its own text.
  bool takesValue;
  Apply apply;
  // A list: each value adds comma-separated items; an empty value empties it, which
  // is how the command line replaces what the environment gave.
  bool list = false;
};

const char* AddItems(std::vector<std::string>& list, const std::string& value) {
  if (value.empty()) return list.clear(), "";
  // The bound is <= so that a trailing comma is caught. For "a," the second round starts at 2, the
  // size, and finds an empty item. For "a,b" the start moves from 0 to 2 to 4, past the size of 3,
  // and the loop ends.
  for (std::size_t start = 0; start <= value.size();) {
    const std::size_t comma = std::min(value.find(',', start), value.size());
    // Items before the empty one are already in the list, but the error makes the caller drop the
    // whole result.
    if (comma == start) return "must not have an empty item";
    list.push_back(value.substr(start, comma - start));
    start = comma + 1;
  }
  return "";
}

// The size must equal the number of rows: a larger one would leave rows with null names and a null
// parser, which the loops over this table would use. The environment is applied in this order, so
// the first bad variable in the table is the one reported.
const std::array<Option, 15> kOptions{{
    {"--port", "NUMFALL_LB_PORT", true,
     [](Settings& s, const std::string& v) {
       return ToInt(v, 0, 65535, s.port) ? "" : "must be a port number from 0 to 65535";
     }},
    {"--bind", "NUMFALL_LB_BIND", true,
     [](Settings& s, const std::string& v) {
       s.bind = v;
       return v.empty() ? "must be an address to listen on" : "";
     }},
    {"--db", "NUMFALL_LB_DB", true,
     [](Settings& s, const std::string& v) {
       s.dbPath = v;
       return v.empty() ? "must be a file path" : "";
     }},
    {"--store", "NUMFALL_LB_STORE", true,
     [](Settings& s, const std::string& v) {
       if (v == "sqlite") {
         // Clears an address set earlier, so --store sqlite on the command line overrides a Redis
         // URL from the environment.
         s.redis.reset();
         return "";
       }
       // Tested before the general parse so that the operator learns the actual reason instead of
       // the expected format. rfind at position 0 is a prefix test.
       if (v.rfind("rediss://", 0) == 0) {
         return "cannot be rediss://: this build's hiredis (0.14, Debian 12) has no TLS; reach a "
                "remote Redis through a TLS tunnel to a loopback port";
       }
       s.redis = ParseRedisUrl(v);
       return s.redis ? "" : "must be sqlite or redis://[[USER]:PASSWORD@]HOST:PORT[/DB]";
     }},
    {"--rate-limit", "NUMFALL_LB_RATE_LIMIT", true,
     [](Settings& s, const std::string& v) {
       return ToNumber(v, 0, 1e9, s.rateLimit) ? "" : "must be a number of requests per second, 0 or more";
     }},
    {"--burst", "NUMFALL_LB_BURST", true,
     [](Settings& s, const std::string& v) {
       return ToNumber(v, 1, 1e9, s.burst) ? "" : "must be a number of requests, 1 or more";
     }},
    {"--threads", "NUMFALL_LB_THREADS", true,
     [](Settings& s, const std::string& v) {
       return ToInt(v, 1, 1024, s.threads) ? "" : "must be a number of threads from 1 to 1024";
     }},
    {"--access-log", "NUMFALL_LB_ACCESS_LOG", false,
     [](Settings& s, const std::string& v) {
       // The flag itself can only turn the log on; turning it off explicitly is done through the
       // variable.
       return ToBool(v, s.accessLog) ? "" : "must be 1 or 0";
     }},
    {"--cors-origin", "NUMFALL_LB_CORS_ORIGINS", true,
     [](Settings& s, const std::string& v) { return AddItems(s.corsOrigins, v); }, true},
    {"--trusted-proxy", "NUMFALL_LB_TRUSTED_PROXIES", true,
     [](Settings& s, const std::string& v) { return AddItems(s.trustedProxies, v); }, true},
    {"--max-connections", "NUMFALL_LB_MAX_CONNECTIONS", true,
     [](Settings& s, const std::string& v) {
       return ToInt(v, 1, 1000000, s.maxConnections) ? "" : "must be a number of connections, 1 or more";
     }},
    {"--max-connections-per-address", "NUMFALL_LB_MAX_CONNECTIONS_PER_ADDRESS", true,
     [](Settings& s, const std::string& v) {
       return ToInt(v, 1, 1000000, s.maxConnectionsPerAddress) ? "" : "must be a number of connections, 1 or more";
     }},
    {"--request-timeout", "NUMFALL_LB_REQUEST_TIMEOUT", true,
     [](Settings& s, const std::string& v) {
       return ToNumber(v, 0.1, 3600, s.requestSeconds) ? "" : "must be a number of seconds from 0.1 to 3600";
     }},
    {"--drain-timeout", "NUMFALL_LB_DRAIN_TIMEOUT", true,
     [](Settings& s, const std::string& v) {
       return ToNumber(v, 0, 3600, s.drainSeconds) ? "" : "must be a number of seconds from 0 to 3600";
     }},
    {"--registrations-per-hour", "NUMFALL_LB_REGISTRATIONS_PER_HOUR", true,
     [](Settings& s, const std::string& v) {
       return ToNumber(v, 0, 1e9, s.registrationsPerHour) ? "" : "must be a number of registrations, 0 or more";
     }},
}};

// Flags match as a whole, so "--port=80" is an unknown option; the value has to be the next
// argument.
const Option* FindOption(const std::string& flag) {
  for (const Option& o : kOptions) {
    if (flag == o.flag) return &o;
  }
  return nullptr;
}

SettingsResult Error(const std::string& sentence) { return SettingsResult{std::nullopt, sentence, false}; }

// Redis credentials from the environment, for an operator who keeps them out of the
// command line (which every user of the machine can read); a URL's own win.
void ApplyRedisCredentials(Settings& s, const EnvLookup& env) {
  // A password in the URL skips this altogether, so it is never paired with the environment's
  // user.
  if (!s.redis || !env || !s.redis->password.empty()) return;
  const char* password = env("NUMFALL_LB_REDIS_PASSWORD");
  // A variable that is set but empty counts as unset.
  if (password == nullptr || *password == '\0') return;
  s.redis->password = password;
  if (const char* user = env("NUMFALL_LB_REDIS_USER")) s.redis->user = user;
}

}  // namespace

// Arguments are applied from left to right, so the last of a repeated single-valued option wins. A
// bad variable is an error even when an argument would have replaced it, and even with --help,
// since the arguments are not looked at until the environment has passed.
SettingsResult ParseSettings(const std::vector<std::string>& args, const EnvLookup& env) {
  Settings s;
  for (const Option& o : kOptions) {
    const char* value = env ? env(o.env) : nullptr;
    if (value == nullptr) continue;
    if (const char* why = o.apply(s, value); *why != '\0') {
      return Error(std::string(o.env) + " " + why + ".");
    }
  }
  std::vector<const Option*> listsGiven;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") return SettingsResult{std::nullopt, "", true};
    const Option* o = FindOption(args[i]);
    if (o == nullptr) return Error("unknown option " + args[i] + " (try --help).");
    // The first use of a list option on the command line drops what the environment gave, and
    // later uses add to it. With "a,b" in the environment, passing c and then d leaves c and d.
    if (o->list && std::find(listsGiven.begin(), listsGiven.end(), o) == listsGiven.end()) {
      listsGiven.push_back(o);
      o->apply(s, "");
    }
    std::string value = "1";
    if (o->takesValue) {
      if (i + 1 >= args.size()) return Error(args[i] + " needs a value.");
      // The next argument is taken whatever it looks like: "--db --help" sets the path to
      // "--help".
      value = args[++i];
    }
    if (const char* why = o->apply(s, value); *why != '\0') {
      // `i` already stands on the value when the option takes one, so step back to name the
      // option.
      return Error(args[i - (o->takesValue ? 1 : 0)] + " " + why + ".");
    }
  }
  // Waits until both sources are applied, as a later --store can replace the address that the
  // password belongs to.
  ApplyRedisCredentials(s, env);
  return SettingsResult{s, "", false};
}

// The defaults quoted here repeat the initializers in Settings, so a change to one needs the
// other.
const char* SettingsUsage() {
  return "usage: numfall-leaderboard [options]\n"
         "  --port N          TCP port, 0 for any free one (NUMFALL_LB_PORT, default 8787)\n"
         "  --bind ADDR       address to listen on (NUMFALL_LB_BIND, default 127.0.0.1)\n"
         "  --db PATH         SQLite file (NUMFALL_LB_DB, default numfall-leaderboard.sqlite3)\n"
         "  --store URL       sqlite, or redis://[[USER]:PASSWORD@]HOST:PORT[/DB] (NUMFALL_LB_STORE,\n"
         "                    default sqlite); or the password in NUMFALL_LB_REDIS_PASSWORD and\n"
         "                    the ACL user in NUMFALL_LB_REDIS_USER\n"
         "  --rate-limit R    requests per second per address, 0 = off (NUMFALL_LB_RATE_LIMIT, default 20)\n"
         "  --burst B         requests at once before the limit applies (NUMFALL_LB_BURST, default 60)\n"
         "  --threads N       event-loop threads (NUMFALL_LB_THREADS, default 16)\n"
         "  --access-log      one line per request on stderr (NUMFALL_LB_ACCESS_LOG=1)\n"
         "  --cors-origin O   a web page origin allowed to call from a browser, repeatable (NUMFALL_LB_CORS_ORIGINS)\n"
         "  --trusted-proxy A a proxy address whose X-Forwarded-For is believed, repeatable\n"
         "                    (NUMFALL_LB_TRUSTED_PROXIES)\n"
         "  --max-connections N  open connections at most, the longest idle closed first (default 8192)\n"
         "  --max-connections-per-address N  the same for one client address (default 2048)\n"
         "  --request-timeout S  seconds from a request's first byte to its last (default 5)\n"
         "  --drain-timeout S on SIGTERM, seconds requests in progress may take (default 5)\n"
         "  --registrations-per-hour N  new names per client address per hour, 0 = off (default 30)\n";
}

}  // namespace nf::lb
