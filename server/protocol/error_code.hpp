// Every error the leaderboard service answers with: its wire code, HTTP status and
// a sentence a person can read. One table serves the server and the client.
#pragma once

#include <string_view>

namespace nf::lb {

enum class ErrorCode {
  kBadRequest,        // 400: the request is not readable HTTP
  kMalformedJson,     // 400: the body is not a JSON object
  kMissingField,      // 400: a required field is absent or has the wrong type
  kInvalidName,       // 400: the name breaks the name rules
  kInvalidScore,      // 400: the score is not a whole number in 0..kMaxScore
  kInvalidLimit,      // 400: limit is not a whole number in 1..kMaxTopLimit
  kBadToken,          // 401: no player has that name and token
  kUnknownPlayer,     // 404: no player has that name (rank look-up)
  kOriginNotAllowed,  // 403: a cross-origin request from an origin not on the list
  kNotFound,          // 404: no such path
  kMethodNotAllowed,  // 405: the path exists but not for this method
  kNameTaken,         // 409: the name (ignoring case) belongs to another player
  kLengthRequired,    // 411: a body without Content-Length (or sent chunked)
  kBodyTooLarge,      // 413: the body is larger than kMaxBodyBytes
  kRateLimited,       // 429: too many requests from this address or player; see Retry-After
  kHeadersTooLarge,   // 431: too many header fields, or too many header bytes
  kInternal,          // 500: the server failed; nothing was changed
  kStoreUnavailable,  // 503: the store cannot be reached; nothing was changed
  kUnreachable,       // client only: no answer (refused, timed out, bad address)
  kUnknown,           // a code this client does not know (a newer server)
};

struct ErrorInfo {
  ErrorCode code;
  std::string_view wire;     // "name_taken"
  int status;                // 409
  std::string_view message;  // "That name is already taken."
};

const ErrorInfo& InfoOf(ErrorCode code);
// kUnknown for a wire code not in the table.
ErrorCode ErrorCodeFromWire(std::string_view wire);

}  // namespace nf::lb
