// OpenUrl: a scheme allow-list in front of SDL_OpenURL.
#include "platform/url_opener.hpp"

#include <SDL.h>

#include <cctype>

namespace nf {
namespace {

constexpr std::string_view kAllowedPrefixes[] = {"http://", "https://", "file://"};

// Schemes are case-insensitive ("HTTPS://" is the same address).
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 0x7f) return false;
  }
  for (std::string_view prefix : kAllowedPrefixes) {
    if (StartsWithNoCase(url, prefix) && url.size() > prefix.size()) return true;
  }
  return false;
}

bool OpenUrl(const std::string& url) { return IsOpenableUrl(url) && SDL_OpenURL(url.c_str()) == 0; }

}  // namespace nf
