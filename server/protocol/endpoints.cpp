// Query strings of the leaderboard protocol.
#include "protocol/endpoints.hpp"

#include <algorithm>

namespace nf::lb {

// Builds the request targets for the two query routes: a limit is clamped rather than refused, so
// 0 goes out as limit=1 and 500 as limit=100.
std::string TopTarget(int limit) {
  return std::string(path::kTop) + "?limit=" + std::to_string(std::clamp(limit, 1, kMaxTopLimit));
}

std::string RankTarget(std::string_view name) {
  return std::string(path::kRank) + "?name=" + PercentEncode(name);
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Three output bytes per input byte is the worst case, so the string never regrows.
  out.reserve(text.size() * 3);
  // Unsigned bytes keep c >> 4 within 0..15: 0xC3 becomes %C3.
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace nf::lb
