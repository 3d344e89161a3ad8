// The rules for a player's name, shared by the server (which enforces them) and the
// game (which can check a typed name before sending it).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nf::lb {

inline constexpr std::size_t kMaxNameLength = 16;

// Trims ASCII white space from both ends; the result must be 1 to kMaxNameLength
// printable ASCII characters (space to '~'). ASCII only, because uniqueness ignores
// case and look-alike letters from other scripts would let one player pose as
// another. Returns nothing when the name breaks a rule.
std::optional<std::string> CleanName(std::string_view raw);

// The key that makes names unique ignoring case: the clean name in lower case.
std::string NameKey(std::string_view cleanName);

}  // namespace nf::lb
