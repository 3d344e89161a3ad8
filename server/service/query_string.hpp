// A request target split into its path and its query, and one query value decoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nf::lb {

struct Target {
  std::string_view path;
  std::string_view query;  // after '?', empty when there is none
};

Target SplitTarget(std::string_view target);

// The first value of `key` in `query`, percent-decoded, '+' read as a space as a
// form would send it. Nothing when the key is absent or its escapes are broken.
std::optional<std::string> QueryValue(std::string_view query, std::string_view key);

}  // namespace nf::lb
