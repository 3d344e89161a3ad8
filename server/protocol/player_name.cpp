// The rules for a player's name.
#include "protocol/player_name.hpp"

#include <array>

namespace nf::lb {

namespace {

bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool IsSeparator(char c) { return c == ' ' || c == '.' || c == '-' || c == '_'; }

// A separator only ever stands between two letters or digits.
bool WellFormed(std::string_view name) {
  if (!IsAlnum(name.front()) || !IsAlnum(name.back())) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (IsAlnum(c)) continue;
    if (!IsSeparator(c) || !IsAlnum(name[i + 1])) return false;
  }
  return true;
}

struct Fold {
  char from;
  char to;
};

// Characters that a reader of the board cannot tell apart in its font, each folded
// to one of its group; case is folded before this table applies.
constexpr std::array<Fold, 6> kLookAlikes{{
    {'i', 'l'}, {'1', 'l'}, {'0', 'o'}, {' ', '-'}, {'.', '-'}, {'_', '-'},
}};

char FoldChar(char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const Fold& f : kLookAlikes) {
    if (c == f.from) return f.to;
  }
  return c;
}

}  // namespace

std::optional<std::string> CleanName(std::string_view raw) {
  while (!raw.empty() && IsAsciiSpace(raw.front())) raw.remove_prefix(1);
  while (!raw.empty() && IsAsciiSpace(raw.back())) raw.remove_suffix(1);
  if (raw.empty() || raw.size() > kMaxNameLength || !WellFormed(raw)) return std::nullopt;
  return std::string(raw);
}

std::string NameKey(std::string_view cleanName) {
  std::string key(cleanName);
  for (char& c : key) c = FoldChar(c);
  return key;
}

std::string EarlierNameKey(std::string_view cleanName) {
  std::string key(cleanName);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace nf::lb
