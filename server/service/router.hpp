// The table of endpoints: which one a method and path name, and the reply to a
// whole request, with 404 for an unknown path and 405 (and Allow) for a wrong method.
#pragma once

#include <string_view>

#include "service/routes.hpp"

namespace nf::lb {

enum class Endpoint { kHealth, kRegister, kSubmit, kTop, kRank, kNone };

Endpoint FindEndpoint(std::string_view method, std::string_view path);

// Whether some method serves this path; the methods that do, as Allow lists them.
bool KnownPath(std::string_view path);
std::string AllowedMethods(std::string_view path);

HttpReply RouteRequest(ScoreStore& store, std::string_view method, std::string_view target,
                       std::string_view body);

}  // namespace nf::lb
