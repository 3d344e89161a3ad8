// Cross-origin access for the browser build: only origins on the operator's list
// are answered, with the pre-flight the game's requests need.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "service/routes.hpp"

namespace nf::lb {

class CorsPolicy {
 public:
  explicit CorsPolicy(std::vector<std::string> allowedOrigins) : origins_(std::move(allowedOrigins)) {}

  // A request that names an origin off the list is refused whole (403): a browser
  // would only hide the reply, while a write would already have happened.
  bool Refuses(std::string_view origin) const { return !origin.empty() && !Allows(origin); }
  bool Allows(std::string_view origin) const;

  // The answer to an OPTIONS pre-flight from an allowed origin for a known path.
  HttpReply Preflight(std::string_view origin) const;
  // Lets the page that sent the request read its reply.
  void Decorate(HttpReply& reply, std::string_view origin) const;

 private:
  std::vector<std::string> origins_;
};

}  // namespace nf::lb
