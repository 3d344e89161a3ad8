// Text labels rasterised once through SDL2_ttf and kept as textures, keyed by
// content, so a label rewritten with the same text every frame costs a lookup.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/draw_context.hpp"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace nf {

// A rasterised label: a texture of the cache's renderer and its size in pixels.
struct TextImage {
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
};

class TextCache {
 public:
  static constexpr std::size_t kDefaultCapacity = 256;

  // `fontPath` empty: the font is looked up with FindFont.
  explicit TextCache(SDL_Renderer* renderer, std::string fontPath = {}, std::size_t capacity = kDefaultCapacity);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // DejaVu Sans Bold on this machine (NUMFALL_FONT overrides); empty with a
  // one-line `error` when it is missing.
  static std::string FindFont(std::string* error);

  bool HasFont() const { return !fontPath_.empty() && error_.empty(); }
  // Why there is no text, in one sentence; empty when all is well.
  const std::string& Error() const { return error_; }
  const std::string& FontPath() const { return fontPath_; }

  // The label for `text` in `style`, rasterised only on a miss. The colour's
  // alpha is not part of the key: the drawer applies it, so a fading label
  // stays one entry. Empty text, or no font, gives an image without texture.
  TextImage Get(std::string_view text, const TextStyle& style);
  // The pixel size the label has when drawn (rasterising it on a miss).
  Vec2 Measure(std::string_view text, const TextStyle& style);

  // How many labels have been rasterised since the cache was made.
  std::uint64_t Rasterisations() const { return rasterisations_; }
  std::size_t Size() const { return index_.size(); }
  std::size_t Capacity() const { return entries_.size(); }

 private:
  struct Key {
    int pixelSize = 0;
    int outline = 0;
    std::uint32_t rgb = 0;         // text colour, alpha left out
    std::uint32_t outlineRgba = 0;  // only meaningful with an outline
  };
  struct Entry {
    std::string text;
    Key key;
    std::uint64_t hash = 0;
    std::uint64_t lastUse = 0;
    TextImage image;
    bool used = false;
  };

  static Key MakeKey(const TextStyle& style);
  static std::uint64_t Hash(std::string_view text, const Key& key);
  Entry* Find(std::string_view text, const Key& key, std::uint64_t hash);
  Entry& Victim();
  TTF_Font* FontFor(int pixelSize);
  bool Rasterise(Entry& entry);
  void Release(Entry& entry);

  SDL_Renderer* renderer_;
  std::string fontPath_;
  std::string error_;
  std::vector<Entry> entries_;  // fixed at construction; slots are reused
  std::unordered_map<std::uint64_t, std::size_t> index_;  // hash -> slot
  std::unordered_map<int, TTF_Font*> fonts_;              // by whole pixel size
  std::uint64_t clock_ = 0;
  std::uint64_t rasterisations_ = 0;
};

}  // namespace nf
