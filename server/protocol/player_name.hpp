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
// ASCII letters and digits, with single separators (space, '.', '-', '_') between
// them. A name is shown to every player, so nothing in it may read as markup or a
// path, and ASCII only, because look-alike letters from other scripts would let one
// player pose as another. Returns nothing when the name breaks a rule.
std::optional<std::string> CleanName(std::string_view raw);

// The key that makes names unique: the clean name with case, look-alike characters
// (l, I, i and 1; O and 0) and the kind of separator folded away, so "AnI" and
// "Anl", or "B0b" and "Bob", are the same player.
std::string NameKey(std::string_view cleanName);

// The key a name had before look-alikes were folded: the clean name in lower
// case. Boards written then store their players under it.
std::string EarlierNameKey(std::string_view cleanName);

}  // namespace nf::lb
