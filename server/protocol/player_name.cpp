// The rules for a player's name.
#include "protocol/player_name.hpp"

#include <algorithm>

namespace nf::lb {

namespace {
bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsPrintableAscii(char c) { return c >= ' ' && c <= '~'; }
}  // namespace

std::optional<std::string> CleanName(std::string_view raw) {
  while (!raw.empty() && IsAsciiSpace(raw.front())) raw.remove_prefix(1);
  while (!raw.empty() && IsAsciiSpace(raw.back())) raw.remove_suffix(1);
  if (raw.empty() || raw.size() > kMaxNameLength) return std::nullopt;
  if (!std::all_of(raw.begin(), raw.end(), IsPrintableAscii)) return std::nullopt;
  return std::string(raw);
}

std::string NameKey(std::string_view cleanName) {
  std::string key(cleanName);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace nf::lb
