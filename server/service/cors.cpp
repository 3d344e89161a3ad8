// The cross-origin headers.
#include "service/cors.hpp"

#include <algorithm>

namespace nf::lb {

namespace {
// The game's client sends GET and POST with a JSON body, which makes Content-Type
// the one header a browser asks leave for.
constexpr const char* kMethods = "GET, POST";
constexpr const char* kHeaders = "Content-Type";
constexpr const char* kMaxAgeSeconds = "600";
}  // namespace

bool CorsPolicy::Allows(std::string_view origin) const {
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

HttpReply CorsPolicy::Preflight(std::string_view origin) const {
  HttpReply reply{204, "", 0, {}};
  reply.headers = {{"Access-Control-Allow-Methods", kMethods},
                   {"Access-Control-Allow-Headers", kHeaders},
                   {"Access-Control-Max-Age", kMaxAgeSeconds}};
  Decorate(reply, origin);
  return reply;
}

void CorsPolicy::Decorate(HttpReply& reply, std::string_view origin) const {
  if (origins_.empty()) return;
  // Caches must not hand one origin's answer to another.
  reply.headers.emplace_back("Vary", "Origin");
  if (Allows(origin)) reply.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
}

}  // namespace nf::lb
