// OpenUrl: hands a web or file address to the system's browser or viewer.
#pragma once

#include <string>
#include <string_view>

namespace nf {

// Only http, https and file addresses without spaces or control characters
// pass; anything else (javascript:, intent:, a bare command) is refused.
bool IsOpenableUrl(std::string_view url);

// False when the address is refused or the system could not open it. The
// address goes to SDL_OpenURL, never through a shell.
bool OpenUrl(const std::string& url);

}  // namespace nf
