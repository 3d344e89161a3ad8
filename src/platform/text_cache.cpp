// The label cache: font lookup, one font set to each whole pixel size in
// turn, rasterising with an optional outline pass, least-recently-used
// eviction; and the glyph sets, evicted the same way.
#include "platform/text_cache.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <system_error>

#include "platform/file_io.hpp"

namespace nf {
namespace {

constexpr const char* kFontFile = "DejaVuSans-Bold.ttf";
constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kFontRoot = "/usr/share/fonts";
constexpr int kMinPixelSize = TextCache::kFirstSizeStep;
constexpr int kMaxPixelSize = 512;
// Size steps grow by a tenth: drawn at most 10% smaller than rasterised,
// glyphs stay as sharp as labels rasterised at their exact size.
constexpr float kStepGrowth = 1.1f;
constexpr SDL_Color kWhite{255, 255, 255, 255};

// At small sizes a tenth rounds away (4 * 1.1 = 4.4, back to 4), so a step grows by at least 1;
// otherwise the loop in SizeStep would never end. From 20 on, the tenth gives 22.
int NextStep(int step) { return std::max(step + 1, static_cast<int>(std::lround(step * kStepGrowth))); }

// The error_code overload makes a missing or unreadable path answer false instead of throwing.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Distributions put the font in different folders; a walk needs no fontconfig.
std::string SearchFontTree() {
  std::error_code ec;
  std::filesystem::recursive_directory_iterator it(kFontRoot, std::filesystem::directory_options::skip_permission_denied,
                                                   ec);
  // An error while opening or advancing ends the walk, and the font counts as not found.
  for (const std::filesystem::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename() == kFontFile && IsFile(it->path().string())) return it->path().string();
  }
  return {};
}

// Clamped before scaling, so the rounded value fits a byte; 0.5 becomes 127.5 and rounds to 128.
std::uint8_t Channel(float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

// Red in the top byte, alpha in the lowest; Unpack reads the same order, and MakeKey relies on
// alpha being the low byte.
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

// Tries the override, then the usual Debian path, then a walk of the font folders, which comes
// last because it may visit every folder.
std::string TextCache::FindFont(std::string* error) {
  // A non-empty override is final: if it names no file the search fails with an error and does not
  // fall back to another font. An empty variable counts as unset.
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
  // Sized once and never grown: index_ stores slot numbers, and images point at the pixels inside
  // their slots, so the slots must not move.
  entries_.resize(std::max<std::size_t>(capacity, 1));
  // index_ holds at most one hash per slot, so this reserve spares it any rehash later.
  index_.reserve(entries_.size() * 2);
  glyphSets_.resize(kGlyphSets);
  if (fontPath_.empty()) fontPath_ = FindFont(&error_);
  EnsureTtf();
  // Opening the smallest size now turns an unusable file into an Error() at construction; a
  // non-empty error_ then makes HasFont false.
  if (!fontPath_.empty() && !FontFor(kMinPixelSize)) {
    error_ = "The font " + fontPath_ + " could not be opened (" + TTF_GetError() + ").";
  }
}

// Textures belong to the renderer, so the cache must go before the renderer does. The font is
// closed here, while fontBytes_, which it reads from, still exists.
TextCache::~TextCache() {
  for (Entry& e : entries_) Release(e);
  for (GlyphSet& set : glyphSets_) ReleaseGlyphs(set);
  if (font_) TTF_CloseFont(font_);
}

void TextCache::KeepPixels(bool keep) {
  if (keep == keepPixels_) return;
  // Entries made in the other mode lack what the new one draws from, so everything is released and
  // made again when next asked for. Images, textures and glyphs handed out earlier are no longer
  // valid.
  keepPixels_ = keep;
  for (Entry& e : entries_) Release(e);
  for (GlyphSet& set : glyphSets_) ReleaseGlyphs(set);
}

TextCache::Key TextCache::MakeKey(const TextStyle& style) {
  Key key;
  // Whole pixels, so that sizes 15.6 and 16.2 share one entry at 16.
  key.pixelSize = std::clamp(static_cast<int>(std::lround(style.pixelSize)), kMinPixelSize, kMaxPixelSize);
  key.outline = std::max(0, static_cast<int>(std::lround(style.outline)));
  // Alpha is forced to full, so labels that differ only in their fade get the same key.
  key.rgb = PackRgba({style.color.r, style.color.g, style.color.b, 1}) | 0xffu;
  // Without an outline its colour cannot show, so it is zeroed and does not split equal labels
  // into several entries.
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
    // Four bytes per word, lowest first: every key field is 32 bits wide, so the upper half holds
    // nothing that tells two keys apart.
    for (int shift = 0; shift < 32; shift += 8) mix((w >> shift) & 0xff);
  }
  return h;
}

// Equal hashes do not prove equal labels, so the text and the whole key are compared too. A clash
// returns nullptr, and Get then treats it as a miss.
TextCache::Entry* TextCache::Find(std::string_view text, const Key& key, std::uint64_t hash) {
  const auto it = index_.find(hash);
  if (it == index_.end()) return nullptr;
  Entry& e = entries_[it->second];
  const bool same = e.text == text && e.key.pixelSize == key.pixelSize && e.key.outline == key.outline &&
                    e.key.rgb == key.rgb && e.key.outlineRgba == key.outlineRgba;
  return same ? &e : nullptr;
}

// A free slot if there is one, else the one with the oldest lastUse. The slot comes back still
// filled; Get releases it.
TextCache::Entry& TextCache::Victim() {
  for (Entry& e : entries_) {
    if (!e.used) return e;
  }
  // Full: a scan on a miss is cheap next to the rasterising that follows.
  return *std::min_element(entries_.begin(), entries_.end(),
                           [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
}

// The image stays owned by the cache: its texture and pixels last until the slot is given to
// another label or KeepPixels switches mode, so callers should ask again each time they draw.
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
  // Must come before the new hash is stored: Release finds the old index entry through slot.hash,
  // and overwriting that first would leave the old hash pointing at this slot.
  Release(slot);
  // The copy is also null-terminated, which a string_view need not be and which SDL_ttf requires.
  slot.text.assign(text.data(), text.size());
  slot.key = key;
  slot.hash = hash;
  slot.lastUse = clock_;
  if (!Rasterise(slot)) {
    // A failed label leaves its slot free and out of the index, so the next request tries again.
    Release(slot);
    return {};
  }
  slot.used = true;
  index_[hash] = static_cast<std::size_t>(&slot - entries_.data());
  // Points into the slot itself, which stays in place because entries_ is never resized.
  slot.image.pixels = keepPixels_ ? &slot.pixels : nullptr;
  return slot.image;
}

Vec2 TextCache::Measure(std::string_view text, const TextStyle& style) {
  // Goes through Get, so drawing the label afterwards is a hit. Empty text or a missing font
  // measures 0 by 0.
  const TextImage image = Get(text, style);
  return {static_cast<float>(image.width), static_cast<float>(image.height)};
}

// Opens the font on first use and afterwards only changes its size. fontSize_ spares the call when
// the size already fits, and is updated only after a change succeeds.
TTF_Font* TextCache::FontFor(int pixelSize) {
  if (!font_) {
    font_ = OpenFont(pixelSize);
    fontSize_ = pixelSize;
  } else if (fontSize_ != pixelSize) {
    if (TTF_SetFontSize(font_, pixelSize) != 0) return nullptr;
    fontSize_ = pixelSize;
  }
  return font_;
}

// From the file's bytes in memory: FreeType reads a font through its stream
// a few bytes at a time, and from the file that was two system calls for
// every read, about 27,000 of them before the first frame.
TTF_Font* TextCache::OpenFont(int pixelSize) {
  if (fontBytes_.empty()) {
    std::optional<std::vector<std::uint8_t>> bytes = ReadAllBytes(fontPath_);
    // SDL_RWFromConstMem takes its size as an int, hence the upper limit.
    if (!bytes || bytes->empty() || bytes->size() > static_cast<std::size_t>(INT_MAX)) {
      SDL_SetError("the file could not be read");
      return nullptr;
    }
    fontBytes_ = std::move(*bytes);
  }
  // SDL reads these bytes in place, without a copy, so fontBytes_ must not change while font_ is
  // open. SDL_ttf closes the source itself because freesrc is 1.
  SDL_RWops* source = SDL_RWFromConstMem(fontBytes_.data(), static_cast<int>(fontBytes_.size()));
  return source ? TTF_OpenFontRW(source, /*freesrc=*/1, pixelSize) : nullptr;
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
    // The outline is a setting of the one shared font; left on, it would thicken the next fill and
    // alter later metrics.
    TTF_SetFontOutline(font, 0);
    // If the outline fails to render, the label is still made from the fill alone.
    if (outline) {
      // The outline image is larger by the outline on every side: at 2 pixels the fill is placed
      // at (2, 2).
      SDL_Rect at{entry.key.outline, entry.key.outline, fill->w, fill->h};
      SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
      SDL_BlitSurface(fill, nullptr, outline, &at);
      SDL_FreeSurface(fill);
      image = outline;
    }
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, image);
  entry.image = {texture, image->w, image->h, nullptr};
  // Taken before the surface is freed, since the pixels are copied from it.
  if (keepPixels_) KeepSurface(image, entry.pixels);
  SDL_FreeSurface(image);
  if (!texture) return false;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return true;
}

void TextCache::KeepSurface(SDL_Surface* surface, SoftImage& into) {
  // Only ever drawn at its own size or a little smaller: no half-size levels.
  if (surface->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(surface)) {
    // What SDL_ttf renders: premultiplied straight into the image, without
    // the general converter's surface and a second pass.
    std::uint8_t* texels = into.Begin(surface->w, surface->h);
    // Rows are reached through each image's pitch, because a row may be padded beyond width * 4
    // bytes. With no texels to write to, the loop does nothing.
    for (int y = 0; texels && y < surface->h; ++y) {
      const auto* row =
          static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch;
      std::uint8_t* out = texels + static_cast<std::size_t>(y) * static_cast<std::size_t>(into.Pitch());
      for (int x = 0; x < surface->w; ++x, out += 4) {
        std::uint32_t argb;
        // ARGB8888 names the bits of a whole 32-bit value, so loading it as one and shifting works
        // in either byte order; memcpy needs no alignment.
        std::memcpy(&argb, row + static_cast<std::size_t>(x) * 4, 4);
        const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                                     static_cast<std::uint8_t>(argb)};
        PremultiplyTexel(rgb, argb >> 24, out);
      }
    }
    into.Finish();
    return;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) {
    into.Clear();
    return;
  }
  into.Assign(static_cast<const std::uint8_t*>(rgba->pixels), rgba->w, rgba->h, rgba->pitch, 1);
  SDL_FreeSurface(rgba);
}

int TextCache::SizeStep(float pixelSize) {
  // Never below the size asked for: glyphs are only ever scaled down.
  const int want = std::clamp(static_cast<int>(std::ceil(pixelSize - 0.01f)), kMinPixelSize, kMaxPixelSize);
  int step = kMinPixelSize;
  while (step < want) step = NextStep(step);
  // Steps can jump over the largest size, so the result is capped there.
  return std::min(step, kMaxPixelSize);
}

int TextCache::PrepareStep(int step, float maxPixelSize, float outlineShare) {
  // The negated test turns away NaN as well as zero and negative sizes. The 0 tells the caller to
  // stop.
  if (!HasFont() || !(maxPixelSize > 0) || step > SizeStep(maxPixelSize)) return 0;
  const float size = static_cast<float>(step);
  // The outline is a share of the size, so it is scaled to this step. Digits that DeferDigits left
  // pending are made here at once.
  if (GlyphSet* set = Glyphs(size, size * outlineShare); set && set->digitsPending) MakeDigits(*set);
  const int next = NextStep(step);
  // For a maximum of 16 the calls run from 4 up to step 17, which covers 16, and then give 0.
  return next <= SizeStep(maxPixelSize) ? next : 0;
}

// Handles one set per call, so the work can be spread over several frames; repeat until it returns
// false.
bool TextCache::PrepareDigits() {
  // The most recent first: it is the likeliest to be drawn next.
  GlyphSet* pending = nullptr;
  for (GlyphSet& set : glyphSets_) {
    if (set.used && set.digitsPending && (!pending || set.lastUse > pending->lastUse)) pending = &set;
  }
  if (!pending) return false;
  MakeDigits(*pending);
  return true;
}

void TextCache::MakeDigits(GlyphSet& set) {
  set.digitsPending = false;
  // Numbers are what labels mostly show: their pairs with the set, and not
  // one by one in later frames (each first ask loads glyphs).
  for (char a = '0'; a <= '9'; ++a) {
    // All 100 ordered pairs, since the shift between two characters depends on which comes first.
    for (char b = '0'; b <= '9'; ++b) Kerning(set, a, b);
  }
  for (char c = '0'; c <= '9'; ++c) GlyphOf(set, c);
}

bool TextCache::HasGlyphsFor(std::string_view text) {
  // Bytes of a multi-byte UTF-8 character fall outside the range whether char is signed or not.
  // Empty text gives true.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= GlyphSet::kFirst && c <= GlyphSet::kLast; });
}

GlyphSet* TextCache::Glyphs(float pixelSize, float outline) {
  if (!HasFont() || !(pixelSize > 0)) return nullptr;
  const int step = SizeStep(pixelSize);
  // The outline is given at the drawn size and grows with the step, so that scaling down restores
  // it: 6 pixels at size 15.5 become 6 * 17 / 15.5 = 6.58, so 7 at step 17.
  return GlyphsAt(step, std::max(0, static_cast<int>(std::lround(outline * static_cast<float>(step) / pixelSize))));
}

// Finds the set or makes it in the slot of the least recently used one. The returned pointer stays
// valid as an address, but its contents change once the slot is given to another size, so it
// should not be kept across later requests.
GlyphSet* TextCache::GlyphsAt(int pixelSize, int outline) {
  if (!HasFont()) return nullptr;
  const int step = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
  const int outlinePx = std::max(0, outline);
  ++clock_;
  // A free slot first, else the least recently used.
  auto betterVictim = [](const GlyphSet& a, const GlyphSet& b) {
    return a.used != b.used ? !a.used : a.lastUse < b.lastUse;
  };
  GlyphSet* victim = &glyphSets_[0];
  for (GlyphSet& set : glyphSets_) {
    if (set.used && set.pixelSize == step && set.outline == outlinePx) {
      set.lastUse = clock_;
      return &set;
    }
    if (betterVictim(set, *victim)) victim = &set;
  }
  // Asked for before the victim is released, so a failure costs no existing set.
  TTF_Font* font = FontFor(step);
  if (!font) return nullptr;
  ReleaseGlyphs(*victim);
  victim->pixelSize = step;
  victim->outline = outlinePx;
  // The slot's old values belong to another size; marked unknown, each pair is asked of the font
  // again.
  victim->kerning.fill(GlyphSet::kUnknownKerning);
  victim->height = TTF_FontHeight(font);
  victim->lastUse = clock_;
  victim->used = true;
  victim->digitsPending = true;
  if (!deferDigits_) MakeDigits(*victim);
  return victim;
}

const Glyph* TextCache::GlyphOf(GlyphSet& set, char c) {
  if (c < GlyphSet::kFirst || c > GlyphSet::kLast) return nullptr;
  Glyph& glyph = set.glyphs[static_cast<std::size_t>(c - GlyphSet::kFirst)];
  if (!glyph.ready) {
    // Set before the attempt, so a character that fails is not tried again on every draw; its
    // width of 0 marks it as having no image.
    glyph.ready = true;
    if (!RasteriseGlyph(set, c, glyph)) glyph.width = 0;
  }
  return &glyph;
}

// Pairs are stored row by row, 95 to a row: 'A' then 'V' is 33 * 95 + 54 = 3189. A pair with a
// character outside the range has no slot and is asked of the font each time.
int TextCache::Kerning(GlyphSet& set, char left, char right) {
  constexpr int kCount = GlyphSet::kLast - GlyphSet::kFirst + 1;
  const bool known = left >= GlyphSet::kFirst && left <= GlyphSet::kLast && right >= GlyphSet::kFirst &&
                     right <= GlyphSet::kLast;
  std::int8_t* slot = known ? &set.kerning[static_cast<std::size_t>((left - GlyphSet::kFirst) * kCount +
                                                                   (right - GlyphSet::kFirst))]
                            : nullptr;
  if (slot && *slot != GlyphSet::kUnknownKerning) return *slot;
  TTF_Font* font = FontFor(set.pixelSize);
  if (!font) return 0;
  const int k =
      TTF_GetFontKerningSizeGlyphs32(font, static_cast<unsigned char>(left), static_cast<unsigned char>(right));
  // Clamped to -127, not -128, because -128 is kUnknownKerning and would make the pair look
  // unasked.
  if (slot) *slot = static_cast<std::int8_t>(std::clamp(k, -127, 127));
  return k;
}

bool TextCache::RasteriseGlyph(const GlyphSet& set, char c, Glyph& glyph) {
  TTF_Font* font = FontFor(set.pixelSize);
  if (!font) return false;
  const Uint32 ch = static_cast<unsigned char>(c);
  int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
  // Metrics are read with the font's outline at 0, as every outline pass here restores it, so
  // advance and left describe the plain glyph.
  if (TTF_GlyphMetrics32(font, ch, &minX, &maxX, &minY, &maxY, &advance) != 0) return false;
  glyph.advance = advance;
  // A one-character image starts at the pen, or where the ink reaches further left.
  glyph.left = std::min(0, minX);
  if (c == ' ') return true;  // nothing to draw, only the advance
  ++rasterisations_;
  SDL_Surface* fill = TTF_RenderGlyph32_Blended(font, ch, kWhite);
  if (!fill) return false;
  glyph.width = fill->w;
  SDL_Surface* outline = nullptr;
  if (set.outline > 0) {
    TTF_SetFontOutline(font, set.outline);
    outline = TTF_RenderGlyph32_Blended(font, ch, kWhite);
    TTF_SetFontOutline(font, 0);
  }
  // Pixels or textures, never both: a set serves one way of drawing, and KeepPixels releases all
  // sets when that changes.
  if (keepPixels_) {
    KeepSurface(fill, glyph.fillPixels);
    if (outline) KeepSurface(outline, glyph.outlinePixels);
  } else {
    glyph.fill = SDL_CreateTextureFromSurface(renderer_, fill);
    if (outline) glyph.outline = SDL_CreateTextureFromSurface(renderer_, outline);
    for (SDL_Texture* t : {glyph.fill, glyph.outline}) {
      if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
  }
  SDL_FreeSurface(fill);
  if (outline) SDL_FreeSurface(outline);
  return true;
}

void TextCache::ReleaseGlyphs(GlyphSet& set) {
  for (Glyph& g : set.glyphs) {
    if (g.fill) SDL_DestroyTexture(g.fill);
    if (g.outline) SDL_DestroyTexture(g.outline);
    // A slot may be released again before it is reused, by KeepPixels or the destructor; null
    // pointers keep a texture from being destroyed twice.
    g.fill = g.outline = nullptr;
    // Cleared, not freed: the next set to use this slot reuses the memory.
    g.fillPixels.Clear();
    g.outlinePixels.Clear();
    g.ready = false;
    g.width = g.left = g.advance = 0;
  }
  // The old size and outline stay in place, but GlyphsAt matches only sets marked used.
  set.used = false;
  set.digitsPending = false;
}

std::size_t TextCache::GlyphSetsInUse() const {
  return static_cast<std::size_t>(
      std::count_if(glyphSets_.begin(), glyphSets_.end(), [](const GlyphSet& s) { return s.used; }));
}

void TextCache::Release(Entry& entry) {
  if (entry.used) {
    const auto it = index_.find(entry.hash);
    // Erased only if the hash still leads to this slot, so another slot's entry is never removed.
    if (it != index_.end() && it->second == static_cast<std::size_t>(&entry - entries_.data())) index_.erase(it);
  }
  if (entry.image.texture) SDL_DestroyTexture(entry.image.texture);
  entry.image = {};
  // Cleared whether or not the entry was in use: when the texture cannot be created, Rasterise has
  // already stored a size and perhaps pixels in a slot not yet marked used.
  entry.pixels.Clear();
  entry.used = false;
}

}  // namespace nf
