// The Redis store on hiredis. Every command goes out as an argument vector, never as
// a formatted string, so no input can change a command's shape.
#include "service/redis_store.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <hiredis/hiredis.h>
#include <openssl/evp.h>
#include <utility>

namespace nf::lb {

namespace {

// One hash tag for all keys: a Redis cluster then keeps them on one slot, where a
// script may touch them together.
constexpr const char* kNames = "{numfall-lb}:names";
constexpr const char* kTokens = "{numfall-lb}:tokens";
constexpr const char* kBoard = "{numfall-lb}:board";
// Health's probe writes here: a key no player reads, that expires by itself.
constexpr const char* kHealthProbe = "{numfall-lb}:health-probe";

// The board scores each player by minus the best: ascending order is then highest
// best first, and Redis orders equal scores by member, i.e. by name key. Score
// strings cross into and out of Lua untouched, because Lua's number-to-string
// conversion keeps only 14 digits.
struct Script {
  const char* text;
  std::string sha1;
};

// KEYS names, tokens; ARGV key, name, token hash.
constexpr const char* kRegisterLua = R"lua(
if redis.call('HSETNX', KEYS[1], ARGV[1], ARGV[2]) == 0 then return 0 end
redis.call('HSET', KEYS[2], ARGV[1], ARGV[3])
return 1
)lua";

// KEYS tokens, board, names; ARGV key, token hash, score, minus score.
// Comparing digests in Lua is not constant-time, which reveals only how much of a
// SHA-256 digest matches: no help in finding a token that produces it.
constexpr const char* kSubmitLua = R"lua(
local stored = redis.call('HGET', KEYS[1], ARGV[1])
if (not stored) or stored ~= ARGV[2] then return false end
local current = redis.call('ZSCORE', KEYS[2], ARGV[1])
local improved = (not current) or tonumber(ARGV[3]) > -tonumber(current)
local bound = current
local best
if improved then
  redis.call('ZADD', KEYS[2], ARGV[4], ARGV[1])
  bound = ARGV[4]
  best = tonumber(ARGV[3])
else
  best = -tonumber(current)
end
local above = redis.call('ZCOUNT', KEYS[2], '-inf', '(' .. bound)
return {redis.call('HGET', KEYS[3], ARGV[1]), best, above + 1, improved and 1 or 0}
)lua";

// KEYS board, names; ARGV limit. Returns name, score string pairs.
constexpr const char* kTopLua = R"lua(
local rows = redis.call('ZRANGE', KEYS[1], 0, tonumber(ARGV[1]) - 1, 'WITHSCORES')
local out = {}
for i = 1, #rows, 2 do
  out[#out + 1] = redis.call('HGET', KEYS[2], rows[i]) or rows[i]
  out[#out + 1] = rows[i + 1]
end
return out
)lua";

// KEYS names, board; ARGV key. Returns nil, {name} or {name, score string, rank}.
constexpr const char* kRankLua = R"lua(
local name = redis.call('HGET', KEYS[1], ARGV[1])
if not name then return false end
local score = redis.call('ZSCORE', KEYS[2], ARGV[1])
if not score then return {name} end
return {name, score, redis.call('ZCOUNT', KEYS[2], '-inf', '(' .. score) + 1}
)lua";

std::string Sha1Hex(const char* text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(text, std::char_traits<char>::length(text), digest.data(), &length, EVP_sha1(), nullptr);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0xF];
  }
  return hex;
}

const Script& RegisterScript() {
  static const Script s{kRegisterLua, Sha1Hex(kRegisterLua)};
  return s;
}
const Script& SubmitScript() {
  static const Script s{kSubmitLua, Sha1Hex(kSubmitLua)};
  return s;
}
const Script& TopScript() {
  static const Script s{kTopLua, Sha1Hex(kTopLua)};
  return s;
}
const Script& RankScript() {
  static const Script s{kRankLua, Sha1Hex(kRankLua)};
  return s;
}

timeval ToTimeval(int ms) { return timeval{ms / 1000, (ms % 1000) * 1000}; }

// A board score string ("-1500", or "-9.007199254740991e+15") back to a best.
std::int64_t BestFromScore(std::string_view text) {
  double value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) {
    throw StoreError("the board holds a score that is not a number", false);
  }
  return static_cast<std::int64_t>(std::llround(-value));
}

bool ParseInt(std::string_view text, int& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// "%40" to "@", so that a password may hold any byte; nothing for a broken escape.
std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    int byte = 0;
    if (i + 2 >= text.size()) return std::nullopt;
    auto [ptr, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, byte, 16);
    if (ec != std::errc() || ptr != text.data() + i + 3 || byte < 0) return std::nullopt;
    out += static_cast<char>(byte);
    i += 2;
  }
  return out;
}

// "USER:PASSWORD", ":PASSWORD" or "PASSWORD" (the last as Redis's own tools read it).
bool ParseCredentials(std::string_view text, RedisAddress& address) {
  const auto colon = text.find(':');
  auto user = PercentDecode(colon == std::string_view::npos ? "" : text.substr(0, colon));
  auto password = PercentDecode(colon == std::string_view::npos ? text : text.substr(colon + 1));
  if (!user || !password || password->empty()) return false;
  address.user = std::move(*user);
  address.password = std::move(*password);
  return true;
}

}  // namespace

std::optional<RedisAddress> ParseRedisUrl(std::string_view url) {
  constexpr std::string_view kScheme = "redis://";
  if (url.substr(0, kScheme.size()) != kScheme) return std::nullopt;
  url.remove_prefix(kScheme.size());
  RedisAddress address;
  if (const auto at = url.rfind('@'); at != std::string_view::npos) {
    if (!ParseCredentials(url.substr(0, at), address)) return std::nullopt;
    url.remove_prefix(at + 1);
  }
  if (const auto slash = url.find('/'); slash != std::string_view::npos) {
    if (!ParseInt(url.substr(slash + 1), address.database) || address.database < 0) return std::nullopt;
    url = url.substr(0, slash);
  }
  const auto colon = url.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  if (!ParseInt(url.substr(colon + 1), address.port) || address.port < 1 || address.port > 65535) {
    return std::nullopt;
  }
  address.host = std::string(url.substr(0, colon));
  if (address.host.find_first_of("@/?# ") != std::string::npos) return std::nullopt;
  return address;
}

// A reply object, freed when it goes.
class RedisStore::Reply {
 public:
  explicit Reply(redisReply* r) : r_(r) {}
  ~Reply() {
    if (r_) freeReplyObject(r_);
  }
  Reply(Reply&& o) noexcept : r_(std::exchange(o.r_, nullptr)) {}
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  const redisReply* operator->() const { return r_; }
  const redisReply& operator*() const { return *r_; }

 private:
  redisReply* r_;
};

class RedisStore::Connection {
 public:
  Connection(const RedisAddress& address, int timeoutMs) {
    ctx_ = redisConnectWithTimeout(address.host.c_str(), address.port, ToTimeval(timeoutMs));
    if (ctx_ == nullptr || ctx_->err != 0) {
      const std::string why = ctx_ ? ctx_->errstr : "out of memory";
      if (ctx_) redisFree(ctx_);
      ctx_ = nullptr;
      throw StoreError("cannot reach Redis at " + address.host + ":" + std::to_string(address.port) +
                           ": " + why,
                       true);
    }
    redisSetTimeout(ctx_, ToTimeval(timeoutMs));
    if (!address.password.empty()) Authenticate(address);
    if (address.database != 0) Command({"SELECT", std::to_string(address.database)});
  }
  ~Connection() {
    if (ctx_) redisFree(ctx_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool Broken() const { return broken_; }

  // Sends one command; a lost connection marks it broken and throws (503), an error
  // reply throws (500) unless the caller accepts it.
  Reply Command(const std::vector<std::string>& args, bool acceptError = false) {
    Append(args);
    Reply reply = NextReply();
    if (reply->type == REDIS_REPLY_ERROR && !acceptError) {
      throw StoreError(std::string("Redis refused a command: ") + reply->str, false);
    }
    return reply;
  }

  // EVALSHA, loading the script with EVAL the first time a server has not seen it.
  Reply Run(const Script& script, const std::vector<std::string>& keys,
            const std::vector<std::string>& args) {
    std::vector<std::string> command = ScriptCommand(script, keys, args);
    return Loaded(script, command, Command(command, true));
  }

  // Every command goes out before any reply is read: the whole batch costs one
  // round trip, and Redis runs the commands in the order given. The replies come
  // back unchecked, each for Loaded.
  std::vector<Reply> Pipeline(const std::vector<std::vector<std::string>>& commands) {
    for (const auto& command : commands) Append(command);
    std::vector<Reply> replies;
    replies.reserve(commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) replies.push_back(NextReply());
    return replies;
  }

  // The reply to an EVALSHA, or to the EVAL sent again when the server did not know
  // the script (the first call after Redis started, or after SCRIPT FLUSH).
  Reply Loaded(const Script& script, std::vector<std::string> command, Reply reply) {
    if (reply->type != REDIS_REPLY_ERROR) return reply;
    if (std::string_view(reply->str).substr(0, 8) != "NOSCRIPT") {
      throw StoreError(std::string("a Redis script failed: ") + reply->str, false);
    }
    command[0] = "EVAL";
    command[1] = script.text;
    return Command(command);
  }

  static std::vector<std::string> ScriptCommand(const Script& script, const std::vector<std::string>& keys,
                                                const std::vector<std::string>& args) {
    std::vector<std::string> command{"EVALSHA", script.sha1, std::to_string(keys.size())};
    command.insert(command.end(), keys.begin(), keys.end());
    command.insert(command.end(), args.begin(), args.end());
    return command;
  }

 private:
  void Append(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const std::string& a : args) {
      argv.push_back(a.data());
      lengths.push_back(a.size());
    }
    if (redisAppendCommandArgv(ctx_, static_cast<int>(argv.size()), argv.data(), lengths.data()) != REDIS_OK) {
      Lost();
    }
  }

  Reply NextReply() {
    void* raw = nullptr;
    if (redisGetReply(ctx_, &raw) != REDIS_OK || raw == nullptr) Lost();
    return Reply(static_cast<redisReply*>(raw));
  }

  [[noreturn]] void Lost() {
    broken_ = true;
    throw StoreError(std::string("lost the connection to Redis: ") + ctx_->errstr, true);
  }

  // A refused AUTH ends this connection: nothing may run as the default user by
  // mistake. Redis's reply names no password, so it may be shown as it is.
  void Authenticate(const RedisAddress& address) {
    std::vector<std::string> auth{"AUTH"};
    if (!address.user.empty()) auth.push_back(address.user);
    auth.push_back(address.password);
    Reply reply = Command(auth, true);
    if (reply->type == REDIS_REPLY_ERROR) {
      const std::string why = reply->str;
      redisFree(ctx_);
      ctx_ = nullptr;
      throw StoreError("Redis at " + address.host + ":" + std::to_string(address.port) +
                           " refused our credentials: " + why,
                       true);
    }
  }

  redisContext* ctx_ = nullptr;
  bool broken_ = false;
};

RedisStore::RedisStore(RedisAddress address, int timeoutMs)
    : pool_([address = std::move(address), timeoutMs] { return std::make_unique<Connection>(address, timeoutMs); }) {
  Ping();
  submissions_ = std::make_unique<GroupCommit<PendingSubmit>>(
      [this](std::vector<PendingSubmit>& group) { SubmitGroup(group); });
}

RedisStore::~RedisStore() = default;

void RedisStore::Ping() {
  Lease c(pool_);
  c->Command({"PING"});
}

void RedisStore::ProbeWrite() {
  Lease c(pool_);
  c->Command({"SET", kHealthProbe, "1", "PX", "60000"});
}

bool RedisStore::Register(const std::string& key, const std::string& name,
                          const std::string& tokenHash) {
  Lease c(pool_);
  Reply r = c->Run(RegisterScript(), {kNames, kTokens}, {key, name, tokenHash});
  if (r->type != REDIS_REPLY_INTEGER) throw StoreError("unexpected reply to a registration", false);
  return r->integer == 1;
}

namespace {

std::vector<std::string> SubmitArgs(const std::string& key, const std::string& tokenHash, std::int64_t score) {
  return {key, tokenHash, std::to_string(score), std::to_string(-score)};
}

}  // namespace

std::optional<SubmitOutcome> RedisStore::SubmitOutcomeOf(const Reply& r) {
  if (r->type == REDIS_REPLY_NIL) return std::nullopt;
  if (r->type != REDIS_REPLY_ARRAY || r->elements != 4 || r->element[0]->type != REDIS_REPLY_STRING) {
    throw StoreError("unexpected reply to a submission", false);
  }
  return SubmitOutcome{std::string(r->element[0]->str, r->element[0]->len), r->element[1]->integer,
                       r->element[2]->integer, r->element[3]->integer == 1};
}

std::optional<SubmitOutcome> RedisStore::Submit(const std::string& key,
                                                const std::string& tokenHash,
                                                std::int64_t score) {
  Lease c(pool_);
  return SubmitOutcomeOf(c->Run(SubmitScript(), {kTokens, kBoard, kNames}, SubmitArgs(key, tokenHash, score)));
}

struct RedisStore::PendingSubmit {
  std::vector<std::string> command;
  SubmitDone done;
};

void RedisStore::SubmitThen(const std::string& key, const std::string& tokenHash, std::int64_t score,
                            SubmitDone done) {
  submissions_->Add(PendingSubmit{
      Connection::ScriptCommand(SubmitScript(), {kTokens, kBoard, kNames}, SubmitArgs(key, tokenHash, score)),
      std::move(done)});
}

// The group goes to Redis in one pipeline. Each submission is its own script, so a
// reply that fails fails only its own; a lost connection fails every one not yet
// answered, and Redis may have applied those (as with a single call whose reply
// never came), so none of them is acknowledged.
void RedisStore::SubmitGroup(std::vector<PendingSubmit>& group) {
  std::vector<std::vector<std::string>> commands;
  commands.reserve(group.size());
  for (PendingSubmit& p : group) commands.push_back(std::move(p.command));
  std::optional<Lease> c;
  std::vector<Reply> replies;
  try {
    c.emplace(pool_);
    replies = (*c)->Pipeline(commands);
  } catch (...) {
    for (PendingSubmit& p : group) p.done(std::nullopt, std::current_exception());
    return;
  }
  for (std::size_t i = 0; i < group.size(); ++i) {
    std::optional<SubmitOutcome> outcome;
    std::exception_ptr error;
    try {
      outcome = SubmitOutcomeOf((*c)->Loaded(SubmitScript(), std::move(commands[i]), std::move(replies[i])));
    } catch (...) {
      error = std::current_exception();
    }
    group[i].done(std::move(outcome), error);
  }
}

std::vector<BoardEntry> RedisStore::Top(int limit) {
  Lease c(pool_);
  Reply r = c->Run(TopScript(), {kBoard, kNames}, {std::to_string(limit)});
  if (r->type != REDIS_REPLY_ARRAY || r->elements % 2 != 0) {
    throw StoreError("unexpected reply to a board read", false);
  }
  std::vector<BoardEntry> rows;
  for (size_t i = 0; i + 1 < r->elements; i += 2) {
    const redisReply* name = r->element[i];
    const redisReply* score = r->element[i + 1];
    rows.push_back(BoardEntry{0, std::string(name->str, name->len),
                              BestFromScore(std::string_view(score->str, score->len))});
  }
  AssignRanks(rows);
  return rows;
}

std::optional<RankReply> RedisStore::Rank(const std::string& key) {
  Lease c(pool_);
  Reply r = c->Run(RankScript(), {kNames, kBoard}, {key});
  if (r->type == REDIS_REPLY_NIL) return std::nullopt;
  if (r->type != REDIS_REPLY_ARRAY || (r->elements != 1 && r->elements != 3)) {
    throw StoreError("unexpected reply to a rank look-up", false);
  }
  RankReply reply;
  reply.name.assign(r->element[0]->str, r->element[0]->len);
  if (r->elements == 3) {
    reply.best = BestFromScore(std::string_view(r->element[1]->str, r->element[1]->len));
    reply.rank = r->element[2]->integer;
  }
  return reply;
}

}  // namespace nf::lb
