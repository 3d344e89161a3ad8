// Text labels rasterised once through SDL2_ttf and kept as textures, keyed by
// content, so a label rewritten with the same text every frame costs a lookup;
// and glyphs in size steps for labels drawn at any size (world labels).
#pragma once
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/draw_context.hpp"
#include "platform/soft_canvas.hpp"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace nf {

// A rasterised label: a texture of the cache's renderer and its size in pixels.
struct TextImage {
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
  // The same label as premultiplied pixels, when the cache keeps them.
  const SoftImage* pixels = nullptr;
};

// One character of a GlyphSet, rasterised in white: the drawer tints it.
struct Glyph {
  bool ready = false;  // rasterised, or tried: a character the font lacks stays empty
  int width = 0;       // of the fill image; the outline image is 2 * outline wider and taller
  int left = 0;        // from the pen to the fill image's left edge
  int advance = 0;
  SDL_Texture* fill = nullptr;  // textures, unless the cache keeps pixels
  SDL_Texture* outline = nullptr;
  SoftImage fillPixels;  // pixels, when it does
  SoftImage outlinePixels;
};

// The printable ASCII characters of the font at one size step, with one
// outline width. A label of any size is drawn from the set of the next step
// up, scaled down a little, so labels that shrink, grow or pop need no new
// rasterising once their characters have been seen at that step.
struct GlyphSet {
  static constexpr char kFirst = ' ', kLast = '~';
  int pixelSize = 0;
  int outline = 0;
  int height = 0;  // of every fill image: the font's line height at this size
  std::array<Glyph, kLast - kFirst + 1> glyphs;
  // The pen's shift between two characters, asked of the font once per pair:
  // the font's answer may load glyphs, which allocates.
  static constexpr std::int8_t kUnknownKerning = INT8_MIN;
  std::array<std::int8_t, (kLast - kFirst + 1) * (kLast - kFirst + 1)> kerning;
  std::uint64_t lastUse = 0;
  bool used = false;
  // The digits and their pairs are still to be made (PrepareDigits): a set is
  // first asked for in a frame that needs only the characters it draws.
  bool digitsPending = false;
};

class TextCache {
 public:
  static constexpr std::size_t kDefaultCapacity = 256;
  // Sizes in use at once: balls of every size need about 25 steps, and the
  // screens' texts a few sizes of their own.
  static constexpr std::size_t kGlyphSets = 56;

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

  // Glyphs for a label drawn at `pixelSize` with an outline of `outline`
  // pixels at that size: the set of the smallest size step at least as large.
  // nullptr without a font.
  GlyphSet* Glyphs(float pixelSize, float outline);
  // The set of exactly this whole size and outline (a label drawn 1:1).
  GlyphSet* GlyphsAt(int pixelSize, int outline);
  // `c` in `set`, rasterised on first use; nullptr outside printable ASCII.
  const Glyph* GlyphOf(GlyphSet& set, char c);
  // The pen's shift between two characters at the set's size, in its pixels.
  int Kerning(GlyphSet& set, char left, char right);
  // True when every character has a glyph set entry (printable ASCII).
  static bool HasGlyphsFor(std::string_view text);
  // The size step a label of `pixelSize` is drawn from.
  static int SizeStep(float pixelSize);
  // Makes ready, digits included, the set of size step `step` for labels that
  // shrink from `maxPixelSize`, with an outline of `outlineShare` of the size.
  // Called from kFirstSizeStep on with each step it gives back (0 after the
  // last), it makes every set such a label draws from, so none is made in play.
  static constexpr int kFirstSizeStep = 4;
  int PrepareStep(int step, float maxPixelSize, float outlineShare);
  // Makes the digits and digit pairs of one set that still lacks them; false
  // when none does. A score passing 7, 70 or 700 for the first time would
  // otherwise rasterise, and allocate, in the middle of play.
  bool PrepareDigits();
  // While set, a new set leaves its digits for PrepareDigits: the first frame,
  // which start-up waits for, makes only what it draws. Otherwise a new set
  // makes them at once, in a frame that is not yet play.
  void DeferDigits(bool defer) { deferDigits_ = defer; }

  // For a software DrawContext: labels and glyphs keep premultiplied pixels
  // to be drawn from, and glyphs make no textures. Switching drops the cache.
  void KeepPixels(bool keep);
  bool KeepsPixels() const { return keepPixels_; }

  // How many labels and glyphs have been rasterised since the cache was made.
  std::uint64_t Rasterisations() const { return rasterisations_; }
  std::size_t Size() const { return index_.size(); }
  std::size_t Capacity() const { return entries_.size(); }
  std::size_t GlyphSetsInUse() const;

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
    SoftImage pixels;  // with KeepPixels
    bool used = false;
  };

  static Key MakeKey(const TextStyle& style);
  static std::uint64_t Hash(std::string_view text, const Key& key);
  Entry* Find(std::string_view text, const Key& key, std::uint64_t hash);
  Entry& Victim();
  // The font set to `pixelSize`; valid until the next call asks for another size.
  TTF_Font* FontFor(int pixelSize);
  TTF_Font* OpenFont(int pixelSize);
  bool Rasterise(Entry& entry);
  void Release(Entry& entry);
  bool RasteriseGlyph(const GlyphSet& set, char c, Glyph& glyph);
  void ReleaseGlyphs(GlyphSet& set);
  void MakeDigits(GlyphSet& set);
  void KeepSurface(SDL_Surface* surface, SoftImage& into);

  SDL_Renderer* renderer_;
  std::string fontPath_;
  std::string error_;
  std::vector<Entry> entries_;  // fixed at construction; slots are reused
  std::unordered_map<std::uint64_t, std::size_t> index_;  // hash -> slot
  // One face for every size: a face per size held about 100 KB each of
  // FreeType and HarfBuzz tables, the same tables every time.
  TTF_Font* font_ = nullptr;
  int fontSize_ = 0;
  std::vector<std::uint8_t> fontBytes_;  // the font file, read by font_ as long as it lives
  std::vector<GlyphSet> glyphSets_;                       // fixed at construction
  std::uint64_t clock_ = 0;
  std::uint64_t rasterisations_ = 0;
  bool keepPixels_ = false;
  bool deferDigits_ = false;
};

}  // namespace nf
