// Sprites through an SDL renderer: each image uploaded once as a texture and
// uploaded again only when its pixels change; quads batched per texture.
#include "platform/renderer_output.hpp"

#include <algorithm>
#include <cmath>

#include "platform/texture.hpp"

namespace nf {
namespace {

SDL_Texture* MakeTexture(SDL_Renderer* renderer, const std::uint8_t* rgba, int width, int height) {
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
  if (!texture) return nullptr;
  SDL_UpdateTexture(texture, nullptr, rgba, width * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return texture;
}

void Drop(UploadMap& map, const void* key) {
  const auto it = map.find(key);
  if (it == map.end()) return;
  if (it->second.texture) SDL_DestroyTexture(it->second.texture);
  map.erase(it);
}

void DropAll(UploadMap& map) {
  for (auto& [key, upload] : map) {
    if (upload.texture) SDL_DestroyTexture(upload.texture);
  }
  map.clear();
}

SDL_Texture* UploadSprite(SDL_Renderer* renderer, const Sprite& s) {
  return MakeTexture(renderer, s.rgba.data(), s.width, s.height);
}

// Labels longer than this go through the label cache.
constexpr std::size_t kMaxScaledText = ComposedLabels::kMaxText;

// A glyph of a label and where its fill image starts, in the glyph set's
// pixels from the pen's start.
struct PlacedGlyph {
  const Glyph* glyph;
  int x;
};

}  // namespace

RendererOutput::~RendererOutput() {
  DropAll(sprites);
  DropAll(silhouettes);
  DropAll(images);
}

void RendererOutput::SetClip(const SDL_Rect& clip) {
  geometry.Submit(renderer);  // what is held was meant for the old clip
  SDL_RenderSetClipRect(renderer, &clip);
}

void RendererOutput::Fill(const SDL_FRect& r, Color color, bool blend) {
  geometry.Submit(renderer);
  const SDL_Color c = ToSdl(color);
  SDL_SetRenderDrawBlendMode(renderer, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
  SDL_RenderFillRectF(renderer, &r);
}

void RendererOutput::DrawSprite(const Sprite& sprite, const SDL_FRect& dst, Color tint,
                                const SpriteDrawOptions& options, bool add) {
  SDL_Texture* texture = Get(sprites, &sprite, FingerprintOf(sprite), [&] { return UploadSprite(renderer, sprite); });
  if (!texture) return;
  Put(texture, add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND, dst, tint, options);
}

void RendererOutput::Prepare(const Sprite& sprite) {
  Get(sprites, &sprite, FingerprintOf(sprite), [&] { return UploadSprite(renderer, sprite); });
}

void RendererOutput::DrawSilhouette(const Sprite& sprite, const SDL_FRect& dst, Color color,
                                    const SpriteDrawOptions& options) {
  auto make = [&] {
    // White where the sprite is, with its alpha: colour modulation then paints it any colour.
    std::vector<std::uint8_t>& px = scratch;
    px.assign(sprite.rgba.begin(), sprite.rgba.end());
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;
    return MakeTexture(renderer, px.data(), sprite.width, sprite.height);
  };
  SDL_Texture* texture = Get(silhouettes, &sprite, FingerprintOf(sprite), make);
  if (!texture) return;
  Put(texture, options.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND, dst, color, options);
}

void RendererOutput::DrawSpriteFilled(const Sprite& sprite, const SDL_FRect& dst, const SDL_Rect& src, Color tint,
                                      const SpriteDrawOptions& options) {
  SDL_Texture* texture = Get(sprites, &sprite, FingerprintOf(sprite), [&] { return UploadSprite(renderer, sprite); });
  if (!texture) return;
  const float w = static_cast<float>(sprite.width), h = static_cast<float>(sprite.height);
  Put(texture, sprite.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND, dst, tint, options,
      {static_cast<float>(src.x) / w, static_cast<float>(src.y) / h},
      {static_cast<float>(src.x + src.w) / w, static_cast<float>(src.y + src.h) / h});
}

void RendererOutput::DrawTexture(const Texture2D& texture, const SDL_FRect& dst, Color tint) {
  auto make = [&] { return MakeTexture(renderer, texture.Pixels().data(), texture.Width(), texture.Height()); };
  SDL_Texture* t = Get(images, &texture, FingerprintOf(texture), make);
  if (!t) return;
  Put(t, SDL_BLENDMODE_BLEND, dst, tint, {});
}

void RendererOutput::DrawText(TextCache& cache, std::string_view text, ScreenRect rect, const TextStyle& style,
                              const OutputPlace& place) {
  // The cache may let go of a texture the batch holds to make room.
  geometry.Submit(renderer);
  // Through a renderer short texts are put together from the very glyphs the
  // canvas composes them of, so that both paths show the same letters.
  if (!text.empty() && text.size() <= ComposedLabels::kMaxText && TextCache::HasGlyphsFor(text)) {
    ComposedLabels::Layout layout;
    layout.set = cache.GlyphsAt(static_cast<int>(std::lround(style.pixelSize)),
                                std::max(0, static_cast<int>(std::lround(style.outline))));
    if (ComposedLabels::Lay(cache, text, layout)) {
      const float w = static_cast<float>(layout.width), h = static_cast<float>(layout.height);
      PutLabel(cache, text, layout, AlignedIn(rect, w, h, style.align), style, place);
      return;
    }
  }
  const TextImage image = cache.Get(text, style);
  if (!image.texture) return;
  const ScreenRect at = AlignedIn(rect, static_cast<float>(image.width), static_cast<float>(image.height), style.align);
  Put(image.texture, SDL_BLENDMODE_BLEND, place.Map(at), {1, 1, 1, style.color.a}, {});
}

bool RendererOutput::DrawScaledGlyphs(TextCache& cache, std::string_view text, Vec2 center, const TextStyle& style,
                                      float enlarge, const OutputPlace& place) {
  // Making a glyph set may let go of another's textures, which the batch may hold.
  geometry.Submit(renderer);
  GlyphSet* set = cache.Glyphs(style.pixelSize, style.outline);
  if (!set) return false;
  // The pen runs from 0; the box around every image is what gets centred.
  PlacedGlyph placed[kMaxScaledText];
  int pen = 0, left = 0, right = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph* g = cache.GlyphOf(*set, text[i]);
    placed[i] = {g, pen + g->left};
    left = std::min(left, placed[i].x);
    right = std::max(right, placed[i].x + g->width);
    pen += g->advance + (i + 1 < text.size() ? cache.Kerning(*set, text[i], text[i + 1]) : 0);
    right = std::max(right, pen);
  }
  const float scale = style.pixelSize * enlarge / static_cast<float>(set->pixelSize);
  const float height = static_cast<float>(set->height);
  // The label's bottom left in play-field pixels; at its own size on whole
  // pixels, as DrawText puts labels, so nothing is resampled.
  float x0 = center.x - static_cast<float>(left + right) * 0.5f * scale, y0 = center.y - height * 0.5f * scale;
  if (std::fabs(scale - 1) < 1e-3f) {
    x0 = std::round(center.x - static_cast<float>(right - left) * 0.5f) - static_cast<float>(left);
    y0 = std::round(center.y - height * 0.5f);
  }
  const float o = static_cast<float>(set->outline);
  // All outlines first, then all fills: a neighbour's outline never covers a fill.
  const Color outlineTint{style.outlineColor.r, style.outlineColor.g, style.outlineColor.b,
                          style.outlineColor.a * style.color.a};
  for (int pass = set->outline > 0 ? 0 : 1; pass < 2; ++pass) {
    const bool outline = pass == 0;
    const Color tint = outline ? outlineTint : style.color;
    const float grow = outline ? o : 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const Glyph& g = *placed[i].glyph;
      if (g.width <= 0) continue;
      const ScreenRect rect{x0 + (static_cast<float>(placed[i].x) - grow) * scale, y0 - grow * scale,
                            (static_cast<float>(g.width) + 2 * grow) * scale, (height + 2 * grow) * scale};
      if (SDL_Texture* t = outline ? g.outline : g.fill) Put(t, SDL_BLENDMODE_BLEND, place.Map(rect), tint, {});
    }
  }
  return true;
}

void RendererOutput::Forget(const Sprite& sprite) {
  geometry.Submit(renderer);
  Drop(sprites, &sprite);
  Drop(silhouettes, &sprite);
}

void RendererOutput::Forget(const Texture2D& texture) {
  geometry.Submit(renderer);
  Drop(images, &texture);
}

void RendererOutput::Put(SDL_Texture* texture, SDL_BlendMode blend, const SDL_FRect& dst, Color tint,
                         const SpriteDrawOptions& o, SDL_FPoint uv0, SDL_FPoint uv1) {
  if (o.flipX) std::swap(uv0.x, uv1.x);
  if (o.flipY) std::swap(uv0.y, uv1.y);
  // SDL turns clockwise in its y-down space; the game's angles are counter-clockwise.
  geometry.Add(renderer, texture, blend, {dst, uv0, uv1, ToSdl(tint), -o.degrees});
}

void RendererOutput::PutLabel(TextCache& cache, std::string_view text, const ComposedLabels::Layout& layout,
                              ScreenRect at, const TextStyle& style, const OutputPlace& place) {
  GlyphSet& set = *layout.set;
  const int o = set.outline;
  const Color outlineTint{style.outlineColor.r, style.outlineColor.g, style.outlineColor.b,
                          style.outlineColor.a * style.color.a};
  for (int pass = o > 0 ? 0 : 1; pass < 2; ++pass) {
    const bool outline = pass == 0;
    const int grow = outline ? o : 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const Glyph& g = *cache.GlyphOf(set, text[i]);
      SDL_Texture* t = outline ? g.outline : g.fill;
      if (!t) continue;
      const ScreenRect r{at.x + static_cast<float>(layout.xs[i] - layout.left + o - grow),
                         at.y + static_cast<float>(o - grow), static_cast<float>(g.width + 2 * grow),
                         static_cast<float>(set.height + 2 * grow)};
      Put(t, SDL_BLENDMODE_BLEND, place.Map(r), outline ? outlineTint : style.color, {});
    }
  }
}

}  // namespace nf
