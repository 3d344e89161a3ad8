// Text from the page's hidden text field, handed to SDL as its own text
// input events so the game reads it as it reads a desktop keyboard.
#include <emscripten.h>

#include <SDL.h>

#include <cstring>
#include <string_view>

namespace {

// An event holds at most 31 bytes; a cut never splits a UTF-8 sequence.
std::size_t ChunkLength(std::string_view text) {
  constexpr std::size_t kRoom = sizeof(SDL_TextInputEvent::text) - 1;
  if (text.size() <= kRoom) return text.size();
  std::size_t cut = kRoom;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u) --cut;
  return cut;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void numfall_type_text(const char* utf8) {
  std::string_view text(utf8);
  while (!text.empty()) {
    const std::size_t length = ChunkLength(text);
    if (length == 0) return;
    SDL_Event event{};
    event.text.type = SDL_TEXTINPUT;
    event.text.timestamp = SDL_GetTicks();
    std::memcpy(event.text.text, text.data(), length);
    SDL_PushEvent(&event);
    text.remove_prefix(length);
  }
}
