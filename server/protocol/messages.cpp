// JSON encoding and checked decoding of the leaderboard protocol's bodies.
#include "protocol/messages.hpp"

#include <charconv>
#include <nlohmann/json.hpp>

#include "protocol/endpoints.hpp"
#include "protocol/player_name.hpp"

namespace nf::lb {

namespace {

using Json = nlohmann::json;

// Turns protocol structs into JSON text and JSON text back into checked structs. The parsers that
// return Parsed share one path for a body: ParseObject first, then field helpers that report a bad
// field as an empty optional or false, then Ok or Fail to wrap the outcome. Requests get specific
// errors for a bad name or score, while a bad field in a reply is kMissingField. No state is kept
// between calls.
template <class T>
Parsed<T> Fail(ErrorCode code) {
  return Parsed<T>{std::nullopt, MakeError(code)};
}

template <class T>
Parsed<T> Ok(T value) {
  return Parsed<T>{std::move(value), {}};
}

// Exceptions stay inside the library: a body that is not JSON is a value, not a throw.
std::optional<Json> ParseObject(std::string_view body) {
  Json j = Json::parse(body.begin(), body.end(), nullptr, false);
  // With exceptions turned off, a syntax error arrives as a discarded value. Valid JSON that is
  // not an object, such as [] or 12, is refused here too.
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

// The pointer refers into obj and must not outlive it. A key holding JSON null still gives a
// non-null pointer, which lets callers tell null from absent.
const Json* Field(const Json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

std::optional<std::string> StringField(const Json& obj, const char* key) {
  const Json* f = Field(obj, key);
  if (f == nullptr || !f->is_string()) return std::nullopt;
  return f->get<std::string>();
}

// A whole JSON number within 0..kMaxScore; 12.0 is a float to the parser and refused.
std::optional<std::int64_t> ScoreValue(const Json& v) {
  // The parser stores non-negative integers as unsigned, so the bound is checked before the cast:
  // 18446744073709551615 is refused instead of turning into -1.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(kMaxScore)) return static_cast<std::int64_t>(u);
    return std::nullopt;
  }
  // Negative integers from the parser come this way, so -5 is refused by the range check.
  if (v.is_number_integer()) {
    const auto s = v.get<std::int64_t>();
    if (s >= 0 && s <= kMaxScore) return s;
  }
  return std::nullopt;
}

// Applies the score range to whatever field it reads, so a rank must also lie within 0..kMaxScore.
std::optional<std::int64_t> IntField(const Json& obj, const char* key) {
  const Json* f = Field(obj, key);
  if (f == nullptr) return std::nullopt;
  return ScoreValue(*f);
}

// A boolean, or `absent` when there is none; nothing when it is not a boolean.
std::optional<bool> BoolField(const Json& obj, const char* key, bool absent) {
  const Json* f = Field(obj, key);
  if (f == nullptr) return absent;
  if (!f->is_boolean()) return std::nullopt;
  return f->get<bool>();
}

// A nullable whole number: absent or wrong type is a failure, null is "none".
bool NullableIntField(const Json& obj, const char* key, std::optional<std::int64_t>& out) {
  const Json* f = Field(obj, key);
  if (f == nullptr) return false;
  if (f->is_null()) {
    out.reset();
    return true;
  }
  // A refused value leaves out empty, just as null does; only the return value tells the two
  // apart.
  out = ScoreValue(*f);
  return out.has_value();
}

// Writes an explicit null instead of leaving the key out, because NullableIntField treats an
// absent key as a failure.
Json NullableInt(const std::optional<std::int64_t>& v) { return v ? Json(*v) : Json(nullptr); }

// The name of a request: present, a string, and within the name rules.
Parsed<std::string> RequestName(const Json& obj) {
  auto raw = StringField(obj, "name");
  if (!raw) return Fail<std::string>(ErrorCode::kMissingField);
  // Trimming happens before the rules are applied: " Ann " is accepted as "Ann", while a string of
  // spaces is kInvalidName, not kMissingField.
  auto clean = CleanName(*raw);
  if (!clean) return Fail<std::string>(ErrorCode::kInvalidName);
  return Ok(std::move(*clean));
}

}  // namespace

ErrorReply MakeError(ErrorCode code) {
  const ErrorInfo& info = InfoOf(code);
  return ErrorReply{code, std::string(info.wire), std::string(info.message)};
}

// The nested braces form a list of key and value pairs, which the library turns into an object.
// dump() throws on text that is not valid UTF-8, so strings must be UTF-8 before they are encoded.
std::string ToJson(const RegisterRequest& m) { return Json{{"name", m.name}}.dump(); }

std::string ToJson(const RegisterReply& m) {
  return Json{{"name", m.name}, {"token", m.token}}.dump();
}

std::string ToJson(const SubmitRequest& m) {
  return Json{{"name", m.name}, {"token", m.token}, {"score", m.score}}.dump();
}

std::string ToJson(const SubmitReply& m) {
  return Json{{"name", m.name}, {"best", m.best}, {"rank", m.rank}, {"improved", m.improved}}.dump();
}

std::string ToJson(const TopReply& m) {
  // Starts as an array because a default Json is null: an empty board must encode as [] for
  // ParseTopReply to accept it.
  Json entries = Json::array();
  for (const BoardEntry& e : m.entries) {
    entries.push_back(Json{{"rank", e.rank}, {"name", e.name}, {"best", e.best}});
  }
  return Json{{"entries", std::move(entries)}}.dump();
}

std::string ToJson(const RankReply& m) {
  return Json{{"name", m.name}, {"rank", NullableInt(m.rank)}, {"best", NullableInt(m.best)}}.dump();
}

namespace {

Json HealthJson(const HealthReply& m) {
  return Json{{"status", m.status}, {"store", m.store}, {"reads", m.reads}, {"writes", m.writes}};
}

Json ErrorJson(const ErrorReply& m) { return Json{{"error", m.wire}, {"message", m.message}}; }

}  // namespace

std::string ToJson(const HealthReply& m) { return HealthJson(m).dump(); }

std::string ToJson(const ErrorReply& m) { return ErrorJson(m).dump(); }

std::string ToJson(const ErrorReply& e, const HealthReply& h) {
  Json j = HealthJson(h);
  // The two objects have no key in common, so the merge keeps all six fields and both
  // ParseErrorReply and ParseHealthReply can read the result.
  j.update(ErrorJson(e));
  return j.dump();
}

Parsed<RegisterRequest> ParseRegisterRequest(std::string_view body) {
  auto obj = ParseObject(body);
  if (!obj) return Fail<RegisterRequest>(ErrorCode::kMalformedJson);
  auto name = RequestName(*obj);
  // Passes the inner error on, so the caller still sees whether the name was missing or invalid.
  if (!name) return Parsed<RegisterRequest>{std::nullopt, name.error};
  return Ok(RegisterRequest{std::move(*name.value)});
}

Parsed<SubmitRequest> ParseSubmitRequest(std::string_view body) {
  auto obj = ParseObject(body);
  if (!obj) return Fail<SubmitRequest>(ErrorCode::kMalformedJson);
  auto name = RequestName(*obj);
  if (!name) return Parsed<SubmitRequest>{std::nullopt, name.error};
  auto token = StringField(*obj, "token");
  // Fetched raw, not through IntField, to keep two failures apart: no score is kMissingField, but
  // "12" or -1 is kInvalidScore. The name is judged before either.
  const Json* score = Field(*obj, "score");
  if (!token || score == nullptr) return Fail<SubmitRequest>(ErrorCode::kMissingField);
  auto value = ScoreValue(*score);
  if (!value) return Fail<SubmitRequest>(ErrorCode::kInvalidScore);
  return Ok(SubmitRequest{std::move(*name.value), std::move(*token), *value});
}

Parsed<int> ParseTopLimit(std::optional<std::string_view> text) {
  if (!text) return Ok(kDefaultTopLimit);
  int value = 0;
  const char* end = text->data() + text->size();
  auto [ptr, ec] = std::from_chars(text->data(), end, value);
  // from_chars stops at the first character it can't use, so ptr must reach the end: "10x" fails
  // there, "+5" and "99999999999" fail through ec, and "0" and "101" fail the range. Nothing is
  // clamped.
  if (ec != std::errc() || ptr != end || text->empty() || value < 1 || value > kMaxTopLimit) {
    return Fail<int>(ErrorCode::kInvalidLimit);
  }
  return Ok(value);
}

Parsed<RegisterReply> ParseRegisterReply(std::string_view body) {
  auto obj = ParseObject(body);
  if (!obj) return Fail<RegisterReply>(ErrorCode::kMalformedJson);
  auto name = StringField(*obj, "name");
  auto token = StringField(*obj, "token");
  if (!name || !token) return Fail<RegisterReply>(ErrorCode::kMissingField);
  return Ok(RegisterReply{std::move(*name), std::move(*token)});
}

Parsed<SubmitReply> ParseSubmitReply(std::string_view body) {
  auto obj = ParseObject(body);
  if (!obj) return Fail<SubmitReply>(ErrorCode::kMalformedJson);
  auto name = StringField(*obj, "name");
  auto best = IntField(*obj, "best");
  auto rank = IntField(*obj, "rank");
  const Json* improved = Field(*obj, "improved");
  // The null test must come before is_boolean(), which would otherwise dereference a missing
  // field.
  if (!name || !best || !rank || improved == nullptr || !improved->is_boolean()) {
    return Fail<SubmitReply>(ErrorCode::kMissingField);
  }
  return Ok(SubmitReply{std::move(*name), *best, *rank, improved->get<bool>()});
}

Parsed<TopReply> ParseTopReply(std::string_view body) {
  auto obj = ParseObject(body);
  if (!obj) return Fail<TopReply>(ErrorCode::kMalformedJson);
  const Json* entries = Field(*obj, "entries");
  if (entries == nullptr || !entries->is_array()) return Fail<TopReply>(ErrorCode::kMissingField);
  TopReply reply;
  // One bad row fails the whole reply, so the caller never receives a partial board. Rows keep the
  // order in which they arrived.
  for (const Json& row : *entries) {
    if (!row.is_object()) return Fail<TopReply>(ErrorCode::kMissingField);
    auto rank = IntField(row, "rank");
    auto name = StringField(row, "name");
    auto best = IntField(row, "best");
    if (!rank || !name || !best) return Fail<TopReply>(ErrorCode::kMissingField);
    reply.entries.push_back(BoardEntry{*rank, std::move(*name), *best});
  }
  return Ok(std::move(reply));
}

Parsed<RankReply> ParseRankReply(std::string_view body) {
  auto obj = ParseObject(body);
  if (!obj) return Fail<RankReply>(ErrorCode::kMalformedJson);
  RankReply reply;
  auto name = StringField(*obj, "name");
  // Fills reply directly; a failure halfway discards it. Rank and best are checked separately, so
  // one may be null while the other is a number.
  if (!name || !NullableIntField(*obj, "rank", reply.rank) ||
      !NullableIntField(*obj, "best", reply.best)) {
    return Fail<RankReply>(ErrorCode::kMissingField);
  }
  reply.name = std::move(*name);
  return Ok(std::move(reply));
}

Parsed<HealthReply> ParseHealthReply(std::string_view body) {
  auto obj = ParseObject(body);
  if (!obj) return Fail<HealthReply>(ErrorCode::kMalformedJson);
  auto status = StringField(*obj, "status");
  auto store = StringField(*obj, "store");
  if (!status || !store) return Fail<HealthReply>(ErrorCode::kMissingField);
  // A server from before these fields answered health only when it could do both.
  auto reads = BoolField(*obj, "reads", true);
  auto writes = BoolField(*obj, "writes", true);
  // Tests whether the optionals hold a value, not what it is: "reads":false passes, "reads":"no"
  // fails.
  if (!reads || !writes) return Fail<HealthReply>(ErrorCode::kMissingField);
  return Ok(HealthReply{std::move(*status), std::move(*store), *reads, *writes});
}

ErrorReply ParseErrorReply(int status, std::string_view body) {
  ErrorReply reply;
  if (auto obj = ParseObject(body)) {
    auto wire = StringField(*obj, "error");
    auto message = StringField(*obj, "message");
    if (wire && message) {
      // The look-up must precede the move that empties wire. An unlisted code gives kUnknown but
      // keeps the server's own wire string and message.
      reply.code = ErrorCodeFromWire(*wire);
      reply.wire = std::move(*wire);
      reply.message = std::move(*message);
      return reply;
    }
  }
  // The code keeps its default, kUnknown. A 502 with an HTML body ends here and names status 502
  // in the message.
  reply.wire = "unknown";
  reply.message = "The server answered with HTTP status " + std::to_string(status) + ".";
  return reply;
}

}  // namespace nf::lb
