// The label cache: font lookup, one font per whole pixel size, rasterising
// with an optional outline pass, and least-recently-used eviction.
#include "platform/text_cache.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace nf {
namespace {

constexpr const char* kFontFile = "DejaVuSans-Bold.ttf";
constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kFontRoot = "/usr/share/fonts";
constexpr int kMinPixelSize = 4;
constexpr int kMaxPixelSize = 512;

bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Distributions put the font in different folders; a walk needs no fontconfig.
std::string SearchFontTree() {
  std::error_code ec;
  std::filesystem::recursive_directory_iterator it(kFontRoot, std::filesystem::directory_options::skip_permission_denied,
                                                   ec);
  for (const std::filesystem::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename() == kFontFile && IsFile(it->path().string())) return it->path().string();
  }
  return {};
}

std::uint8_t Channel(float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

std::uint32_t PackRgba(Color c) {
  return (std::uint32_t{Channel(c.r)} << 24) | (std::uint32_t{Channel(c.g)} << 16) | (std::uint32_t{Channel(c.b)} << 8) |
         Channel(c.a);
}

SDL_Color Unpack(std::uint32_t rgba) {
  return {static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16), static_cast<Uint8>(rgba >> 8),
          static_cast<Uint8>(rgba)};
}

void EnsureTtf() {
  // Once per process: a second cache (another window, a test) shares it.
  if (TTF_WasInit() == 0) TTF_Init();
}

}  // namespace

std::string TextCache::FindFont(std::string* error) {
  if (const char* over = std::getenv("NUMFALL_FONT"); over && *over) {
    if (IsFile(over)) return over;
    if (error) {
      *error = std::string("NUMFALL_FONT names ") + over +
               ", which is not a font file; unset it to use DejaVu Sans Bold from the Debian package fonts-dejavu-core.";
    }
    return {};
  }
  if (IsFile(kDefaultFont)) return kDefaultFont;
  if (std::string found = SearchFontTree(); !found.empty()) return found;
  if (error) {
    *error = "The font DejaVu Sans Bold was not found under /usr/share/fonts; install the Debian package "
             "fonts-dejavu-core (or set NUMFALL_FONT to a .ttf file).";
  }
  return {};
}

TextCache::TextCache(SDL_Renderer* renderer, std::string fontPath, std::size_t capacity)
    : renderer_(renderer), fontPath_(std::move(fontPath)) {
  assert(capacity > 0 && "TextCache: a cache needs room for at least one label");
  entries_.resize(std::max<std::size_t>(capacity, 1));
  index_.reserve(entries_.size() * 2);
  if (fontPath_.empty()) fontPath_ = FindFont(&error_);
  EnsureTtf();
  if (!fontPath_.empty() && !FontFor(kMinPixelSize)) {
    error_ = "The font " + fontPath_ + " could not be opened (" + TTF_GetError() + ").";
  }
}

TextCache::~TextCache() {
  for (Entry& e : entries_) Release(e);
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
}

TextCache::Key TextCache::MakeKey(const TextStyle& style) {
  Key key;
  key.pixelSize = std::clamp(static_cast<int>(std::lround(style.pixelSize)), kMinPixelSize, kMaxPixelSize);
  key.outline = std::max(0, static_cast<int>(std::lround(style.outline)));
  key.rgb = PackRgba({style.color.r, style.color.g, style.color.b, 1}) | 0xffu;
  key.outlineRgba = key.outline > 0 ? PackRgba(style.outlineColor) : 0;
  return key;
}

std::uint64_t TextCache::Hash(std::string_view text, const Key& key) {
  // FNV-1a over the text, then over the style numbers.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t byte) { h = (h ^ byte) * 1099511628211ull; };
  for (char c : text) mix(static_cast<unsigned char>(c));
  const std::uint64_t words[] = {static_cast<std::uint64_t>(key.pixelSize), static_cast<std::uint64_t>(key.outline),
                                 key.rgb, key.outlineRgba};
  for (std::uint64_t w : words) {
    for (int shift = 0; shift < 32; shift += 8) mix((w >> shift) & 0xff);
  }
  return h;
}

TextCache::Entry* TextCache::Find(std::string_view text, const Key& key, std::uint64_t hash) {
  const auto it = index_.find(hash);
  if (it == index_.end()) return nullptr;
  Entry& e = entries_[it->second];
  const bool same = e.text == text && e.key.pixelSize == key.pixelSize && e.key.outline == key.outline &&
                    e.key.rgb == key.rgb && e.key.outlineRgba == key.outlineRgba;
  return same ? &e : nullptr;
}

TextCache::Entry& TextCache::Victim() {
  for (Entry& e : entries_) {
    if (!e.used) return e;
  }
  // Full: a scan on a miss is cheap next to the rasterising that follows.
  return *std::min_element(entries_.begin(), entries_.end(),
                           [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
}

TextImage TextCache::Get(std::string_view text, const TextStyle& style) {
  if (text.empty() || !HasFont()) return {};
  const Key key = MakeKey(style);
  const std::uint64_t hash = Hash(text, key);
  ++clock_;
  if (Entry* hit = Find(text, key, hash)) {
    hit->lastUse = clock_;
    return hit->image;
  }
  // A different label under the same hash gives up its slot.
  const auto clash = index_.find(hash);
  Entry& slot = clash != index_.end() ? entries_[clash->second] : Victim();
  Release(slot);
  slot.text.assign(text.data(), text.size());
  slot.key = key;
  slot.hash = hash;
  slot.lastUse = clock_;
  if (!Rasterise(slot)) {
    Release(slot);
    return {};
  }
  slot.used = true;
  index_[hash] = static_cast<std::size_t>(&slot - entries_.data());
  return slot.image;
}

Vec2 TextCache::Measure(std::string_view text, const TextStyle& style) {
  const TextImage image = Get(text, style);
  return {static_cast<float>(image.width), static_cast<float>(image.height)};
}

TTF_Font* TextCache::FontFor(int pixelSize) {
  if (const auto it = fonts_.find(pixelSize); it != fonts_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(fontPath_.c_str(), pixelSize);
  if (font) fonts_.emplace(pixelSize, font);
  return font;
}

bool TextCache::Rasterise(Entry& entry) {
  TTF_Font* font = FontFor(entry.key.pixelSize);
  if (!font) return false;
  ++rasterisations_;
  SDL_Surface* fill = TTF_RenderUTF8_Blended(font, entry.text.c_str(), Unpack(entry.key.rgb));
  if (!fill) return false;
  SDL_Surface* image = fill;
  if (entry.key.outline > 0) {
    // The outline is the glyphs grown by `outline` pixels; the fill sits on it
    // offset by the same amount, so both share one centre.
    TTF_SetFontOutline(font, entry.key.outline);
    SDL_Surface* outline = TTF_RenderUTF8_Blended(font, entry.text.c_str(), Unpack(entry.key.outlineRgba));
    TTF_SetFontOutline(font, 0);
    if (outline) {
      SDL_Rect at{entry.key.outline, entry.key.outline, fill->w, fill->h};
      SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
      SDL_BlitSurface(fill, nullptr, outline, &at);
      SDL_FreeSurface(fill);
      image = outline;
    }
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, image);
  entry.image = {texture, image->w, image->h};
  SDL_FreeSurface(image);
  if (!texture) return false;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return true;
}

void TextCache::Release(Entry& entry) {
  if (entry.used) {
    const auto it = index_.find(entry.hash);
    if (it != index_.end() && it->second == static_cast<std::size_t>(&entry - entries_.data())) index_.erase(it);
  }
  if (entry.image.texture) SDL_DestroyTexture(entry.image.texture);
  entry.image = {};
  entry.used = false;
}

}  // namespace nf
