// The table of leaderboard errors.
#include "protocol/error_code.hpp"

#include <array>

namespace nf::lb {

namespace {
// Holds one row per error and searches it in both directions: from the enum to the status and
// texts, and from a received wire string back to the enum. Both look-ups scan the same constant
// table, so they need no lock. The last row must stay kUnknown, because InfoOf falls back to it,
// and the array size must match the rows. The limits in the messages are written out as digits, so
// a change to a constant such as kMaxBodyBytes needs a change here too.
constexpr std::array<ErrorInfo, 20> kErrors{{
    {ErrorCode::kBadRequest, "bad_request", 400, "The request could not be read."},
    {ErrorCode::kMalformedJson, "malformed_json", 400, "The request body is not a JSON object."},
    {ErrorCode::kMissingField, "missing_field", 400,
     "A required field is missing or has the wrong type."},
    {ErrorCode::kInvalidName, "invalid_name", 400,
     "A name must be 1 to 16 letters or digits, with single spaces, dots, dashes or underscores between them."},
    {ErrorCode::kInvalidScore, "invalid_score", 400,
     "A score must be a whole number from 0 to 9007199254740991."},
    {ErrorCode::kInvalidLimit, "invalid_limit", 400, "The limit must be a whole number from 1 to 100."},
    {ErrorCode::kBadToken, "bad_token", 401, "No player has that name and token."},
    {ErrorCode::kUnknownPlayer, "unknown_player", 404, "No player has that name."},
    {ErrorCode::kOriginNotAllowed, "origin_not_allowed", 403,
     "Requests from that web page's origin are not allowed."},
    {ErrorCode::kNotFound, "not_found", 404, "There is nothing at that path."},
    {ErrorCode::kMethodNotAllowed, "method_not_allowed", 405, "That method is not allowed on this path."},
    {ErrorCode::kNameTaken, "name_taken", 409, "That name is already taken."},
    {ErrorCode::kLengthRequired, "length_required", 411,
     "A request body must come with a Content-Length and not in chunks."},
    {ErrorCode::kBodyTooLarge, "body_too_large", 413, "The request body is larger than 1024 bytes."},
    {ErrorCode::kRateLimited, "rate_limited", 429, "Too many requests; wait a moment and try again."},
    {ErrorCode::kHeadersTooLarge, "headers_too_large", 431, "The request has too many header fields or bytes."},
    {ErrorCode::kInternal, "internal", 500, "The server failed; nothing was changed."},
    {ErrorCode::kStoreUnavailable, "store_unavailable", 503,
     "The score store cannot be reached; nothing was changed."},
    {ErrorCode::kUnreachable, "unreachable", 0, "The leaderboard server cannot be reached."},
    {ErrorCode::kUnknown, "unknown", 0, "The server answered with an error this game does not know."},
}};
}  // namespace

const ErrorInfo& InfoOf(ErrorCode code) {
  for (const ErrorInfo& info : kErrors) {
    if (info.code == code) return info;
  }
  // Only an enum value without a row gets here. The reference stays valid for the whole run, since
  // the table is static.
  return kErrors.back();
}

ErrorCode ErrorCodeFromWire(std::string_view wire) {
  for (const ErrorInfo& info : kErrors) {
    // The match is exact and case-sensitive: "name_taken" is found, "Name_Taken" becomes kUnknown.
    if (info.wire == wire) return info.code;
  }
  return ErrorCode::kUnknown;
}

}  // namespace nf::lb
