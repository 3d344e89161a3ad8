// Short labels put together from cached glyphs, for the software canvas.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw_context.hpp"
#include "platform/retained_canvas.hpp"
#include "platform/soft_canvas.hpp"
#include "platform/text_cache.hpp"

namespace nf {

// Labels put together from glyphs once, for the canvas: all outlines, then
// all fills, at a glyph set's size, as one image. Each frame a label then
// costs one pass over its pixels instead of two; a pop enlarges the image of
// its own size, and only a new number or a new size step composes anew.
class ComposedLabels {
 public:
  // Drawn in one frame at most: 35 in play, 71 in the stress field (60
  // balls). Each slot holds a ball label's 38 KB; 128 slots recomposed 4 %
  // fewer labels in play than 80 for 1.8 MB more.
  static constexpr std::size_t kCapacity = 80;
  static constexpr std::size_t kMaxText = 32;
  static constexpr std::size_t kLargeSlots = 8;

  struct Label {
    std::string text;  // short labels stay in the string's own buffer
    std::uint32_t fill = 0, outline = 0;
    int pixelSize = 0, outlinePixels = 0;  // of the glyph set it was composed from
    SoftImage image;
  };

  ComposedLabels() : labels_(kCapacity), keys_(kCapacity, 0), lastUse_(kCapacity, 0) {
    // Room for a two-digit number on a full-size ball at 540 x 960, so that
    // a slot taking over another label seldom needs more memory.
    for (Label& l : labels_) l.image.Reserve(SoftImage::TexelsFor(96, 96), 98);
    // And a few for the screens' big texts (the score, titles).
    for (std::size_t i = 0; i < kLargeSlots; ++i) labels_[i].image.Reserve(SoftImage::TexelsFor(320, 160), 162);
  }

  // The label for drawing at style.pixelSize: from the glyphs of its size
  // step, or with `exact` of that whole size and outline (drawn 1:1, as
  // screen texts are). nullptr without glyphs for it.
  // A slot drawn from earlier in this frame is reused only once `held` has
  // put its draws down.
  const Label* Get(TextCache& cache, std::string_view text, const TextStyle& style, bool exact, RetainedCanvas& held) {
    const std::uint32_t fill = Pack({style.color.r, style.color.g, style.color.b, 1});
    const std::uint32_t outline = style.outline > 0 ? Pack(style.outlineColor) : 0;
    const std::uint64_t key = KeyOf(text, fill, outline);  // never 0, the mark of a free slot
    ++clock_;
    // Two balls with one number at different sizes keep an image each.
    const int step = exact ? static_cast<int>(std::lround(style.pixelSize)) : TextCache::SizeStep(style.pixelSize);
    const int outlinePixels = exact ? std::max(0, static_cast<int>(std::lround(style.outline))) : -1;
    for (std::size_t i = 0; i < kCapacity; ++i) {
      const Label& l = labels_[i];
      if (keys_[i] != key || l.pixelSize != step || l.fill != fill || l.outline != outline || l.text != text) continue;
      if (outlinePixels >= 0 && l.outlinePixels != outlinePixels) continue;
      lastUse_[i] = clock_;
      return &l;
    }
    Layout layout;
    layout.set = exact ? cache.GlyphsAt(step, outlinePixels) : cache.Glyphs(style.pixelSize, style.outline);
    if (!Lay(cache, text, layout)) return nullptr;
    const std::size_t slot = Victim(SoftImage::TexelsFor(layout.width, layout.height));
    if (lastUse_[slot] > frameStart_) held.DrawHeldNow();
    Label& l = labels_[slot];
    keys_[slot] = key;
    lastUse_[slot] = clock_;
    l.text.assign(text.data(), text.size());
    l.fill = fill;
    l.outline = outline;
    Compose(cache, l, layout, style);
    return &l;
  }

  void NextFrame() { frameStart_ = clock_; }

  // Where a label's glyphs go at its glyph set's size.
  struct Layout {
    GlyphSet* set = nullptr;
    int xs[kMaxText];  // where each fill image starts, from the pen's start
    int left = 0;      // of the box around all fill images and advances
    int width = 0, height = 0;  // of the image, outline included
  };

  static bool Lay(TextCache& cache, std::string_view text, Layout& layout) {
    if (!layout.set) return false;
    int pen = 0, left = 0, right = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const Glyph* g = cache.GlyphOf(*layout.set, text[i]);
      layout.xs[i] = pen + g->left;
      left = std::min(left, layout.xs[i]);
      right = std::max(right, layout.xs[i] + g->width);
      pen += g->advance + (i + 1 < text.size() ? cache.Kerning(*layout.set, text[i], text[i + 1]) : 0);
      right = std::max(right, pen);
    }
    layout.left = left;
    layout.width = right - left + 2 * layout.set->outline;
    layout.height = layout.set->height + 2 * layout.set->outline;
    return true;
  }

 private:
  // The least recently used slot among those with room for `texels`, so
  // that steady play allocates nothing; else the least recently used. A
  // slot asked for in about the last frame still shows a label: not taken
  // for want of room elsewhere.
  std::size_t Victim(std::size_t texels) const {
    constexpr std::uint64_t kRecent = kCapacity / 2;
    std::size_t roomy = kCapacity, any = 0;
    for (std::size_t i = 0; i < kCapacity; ++i) {
      if (lastUse_[i] < lastUse_[any]) any = i;  // a free slot was never used: 0
      const bool fits = labels_[i].image.TexelCapacity() >= texels;
      if (fits && (roomy == kCapacity || lastUse_[i] < lastUse_[roomy])) roomy = i;
    }
    if (roomy == kCapacity) return any;  // nothing fits: the oldest grows
    // An old slot with room; else the oldest, if it has room; else the slot
    // with room used longest ago: recomposing a label later costs less than
    // memory taken in the middle of play.
    if (lastUse_[roomy] + kRecent < clock_) return roomy;
    return labels_[any].image.TexelCapacity() >= texels ? any : roomy;
  }

  static std::uint32_t Pack(Color c) {
    auto channel = [](float v) { return static_cast<std::uint32_t>(std::lround(Clamp01(v) * 255.0f)); };
    return channel(c.r) << 24 | channel(c.g) << 16 | channel(c.b) << 8 | channel(c.a);
  }

  static std::uint64_t KeyOf(std::string_view text, std::uint32_t fill, std::uint32_t outline) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (char c : text) mix(static_cast<unsigned char>(c));
    mix(fill);
    mix(outline);
    return h | 1;
  }

  static void Compose(TextCache& cache, Label& label, const Layout& layout, const TextStyle& style) {
    GlyphSet& set = *layout.set;
    const std::string_view text = label.text;
    const int o = set.outline;
    std::uint8_t* pixels = label.image.Begin(layout.width, layout.height);
    SoftCanvas canvas;
    canvas.Attach(pixels, layout.width, layout.height, label.image.Pitch());
    // All outlines first, then all fills: a neighbour's outline never covers a fill.
    for (int pass = o > 0 ? 0 : 1; pass < 2; ++pass) {
      const bool outline = pass == 0;
      const Color c = outline ? style.outlineColor : Color{style.color.r, style.color.g, style.color.b, 1};
      for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph& g = *cache.GlyphOf(set, text[i]);
        const SoftImage& image = outline ? g.outlinePixels : g.fillPixels;
        if (image.Empty()) continue;
        SoftDraw d;
        d.srcW = d.w = static_cast<float>(image.Width());
        d.srcH = d.h = static_cast<float>(image.Height());
        d.x = static_cast<float>(layout.xs[i] - layout.left + (outline ? 0 : o));
        d.y = static_cast<float>(outline ? 0 : o);
        d.tint[0] = c.r;
        d.tint[1] = c.g;
        d.tint[2] = c.b;
        d.tint[3] = c.a;
        canvas.Draw(image, d);
      }
    }
    label.image.Finish();
    label.pixelSize = set.pixelSize;
    label.outlinePixels = set.outline;
  }

  std::vector<Label> labels_;  // fixed at construction; slots are reused
  std::vector<std::uint64_t> keys_;     // scanned apart from the labels: 1 KB, not 30
  std::vector<std::uint64_t> lastUse_;
  std::uint64_t clock_ = 0;
  std::uint64_t frameStart_ = 0;  // the clock when this frame began
};

}  // namespace nf
