// Drawing through an SDL renderer or the software canvas: y-up play-field
// pixels turned into the output's top-left pixels, then handed to the one
// output this context draws with.
#include "platform/draw_context.hpp"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/canvas_output.hpp"
#include "platform/draw_shared.hpp"
#include "platform/sdl/geometry_batch.hpp"
#include "platform/text_cache.hpp"
#include "platform/texture.hpp"

namespace nf {

// One uploaded image. Sprites are keyed by address, and a sprite made after
// another was freed may get its address (a scene reload paints its sprites
// anew): the fingerprint tells them apart, and notices repainted pixels too.
struct Upload {
  SDL_Texture* texture = nullptr;
  std::uint64_t fingerprint = 0;
};

using UploadMap = std::unordered_map<const void*, Upload>;

// Rectangles come in the output's pixels (y down), already mapped.
struct RendererOutput {
  explicit RendererOutput(SDL_Renderer* renderer) : renderer(renderer) {}
  ~RendererOutput();
  RendererOutput(const RendererOutput&) = delete;
  RendererOutput& operator=(const RendererOutput&) = delete;

  // Nothing drawn for the play field spills into the letterbox bars.
  void SetClip(const SDL_Rect& clip);
  void Fill(const SDL_FRect& r, Color color, bool blend);
  void DrawSprite(const Sprite& sprite, const SDL_FRect& dst, Color tint, const SpriteDrawOptions& options, bool add);
  void Prepare(const Sprite& sprite);
  void DrawSilhouette(const Sprite& sprite, const SDL_FRect& dst, Color color, const SpriteDrawOptions& options);
  // `src` in the sprite's texels, rows top down.
  void DrawSpriteFilled(const Sprite& sprite, const SDL_FRect& dst, const SDL_Rect& src, Color tint,
                        const SpriteDrawOptions& options);
  void DrawTexture(const Texture2D& texture, const SDL_FRect& dst, Color tint);
  // `rect` in play-field pixels, as DrawContext::DrawText takes it.
  void DrawText(TextCache& cache, std::string_view text, ScreenRect rect, const TextStyle& style,
                const OutputPlace& place);
  // As DrawContext::DrawScaledText from cached glyphs; false, drawing
  // nothing, without a glyph set for the size.
  bool DrawScaledGlyphs(TextCache& cache, std::string_view text, Vec2 center, const TextStyle& style, float enlarge,
                        const OutputPlace& place);
  void Forget(const Sprite& sprite);
  void Forget(const Texture2D& texture);
  void Submit() { geometry.Submit(renderer); }
  std::size_t UploadCount() const { return sprites.size() + silhouettes.size() + images.size(); }

  // `uv0`..`uv1` of the texture over `dst`, tinted, turned and mirrored as
  // SDL_RenderCopyEx would put it (mirrored first, then turned).
  void Put(SDL_Texture* texture, SDL_BlendMode blend, const SDL_FRect& dst, Color tint, const SpriteDrawOptions& o,
           SDL_FPoint uv0 = {0, 0}, SDL_FPoint uv1 = {1, 1});
  // A laid-out label's glyph textures with `at` (play-field pixels, y up)
  // as the box the canvas would compose them in: all outlines, then all
  // fills, so a neighbour's outline never covers a fill.
  void PutLabel(TextCache& cache, std::string_view text, const ComposedLabels::Layout& layout, ScreenRect at,
                const TextStyle& style, const OutputPlace& place);

  // The texture for `key`, (re)uploaded when the image behind it changed.
  template <typename MakeFn>
  SDL_Texture* Get(UploadMap& map, const void* key, std::uint64_t fingerprint, MakeFn make) {
    auto it = map.find(key);
    if (it != map.end()) {
      if (it->second.fingerprint == fingerprint) return it->second.texture;
      geometry.Submit(renderer);  // it may hold the texture about to go
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    } else {
      it = map.emplace(key, Upload{}).first;
    }
    it->second = {make(), fingerprint};
    return it->second.texture;
  }

  SDL_Renderer* renderer = nullptr;
  UploadMap sprites;
  UploadMap silhouettes;
  UploadMap images;
  std::vector<std::uint8_t> scratch;  // silhouette pixels before upload
  GeometryBatch geometry;  // the sprites held for one call per texture
};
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

struct DrawContext::Impl {
  explicit Impl(SDL_Renderer* renderer) : renderer(renderer) {}

  void Fill(const SDL_FRect& r, Color color, bool blend) {
    if (canvas) {
      canvas->Fill(r, color, blend);
    } else {
      renderer.Fill(r, color, blend);
    }
  }

  RendererOutput renderer;  // with the canvas, it makes nothing: the text cache keeps the glyphs' textures
  std::unique_ptr<CanvasOutput> canvas;  // with a software target, where every draw goes
  int outputHeight = 0;
};

DrawContext::DrawContext(SDL_Renderer* renderer, TextCache& text, ScreenRect viewport)
    : DrawContext(renderer, text, viewport, nullptr) {}

DrawContext::DrawContext(SDL_Renderer* renderer, TextCache& text, ScreenRect viewport, SDL_Surface* target)
    : renderer_(renderer), text_(text), viewport_(viewport), impl_(new Impl(renderer)) {
  if (target && target->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(target)) {
    impl_->canvas = std::make_unique<CanvasOutput>(target);
    text_.KeepPixels(true);
  }
  assert((!target || impl_->canvas) && "DrawContext: a software target must be an unlocked RGBA32 surface");
  SetViewport(viewport);
}

DrawContext::~DrawContext() { delete impl_; }

bool DrawContext::Software() const { return impl_->canvas != nullptr; }

void DrawContext::SetViewport(ScreenRect viewport) {
  viewport_ = viewport;
  int w = 0, h = 0;
  if (impl_->canvas) {
    h = impl_->canvas->target->h;
  } else if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) {
    h = static_cast<int>(viewport.y + viewport.h);
  }
  impl_->outputHeight = h;
  // Nothing drawn for the play field spills into the letterbox bars.
  const SDL_Rect clip{static_cast<int>(std::lround(viewport.x)),
                      static_cast<int>(std::lround(h - viewport.y - viewport.h)),
                      static_cast<int>(std::lround(viewport.w)), static_cast<int>(std::lround(viewport.h))};
  if (impl_->canvas) {
    impl_->canvas->SetClip(clip);
  } else {
    impl_->renderer.SetClip(clip);
  }
}

void DrawContext::Clear(Color color) {
  if (impl_->canvas) {
    impl_->canvas->Clear(color);
    return;
  }
  // Only the play field: the letterbox bars are the window's.
  impl_->renderer.Fill(ToOutput({0, 0, viewport_.w, viewport_.h}, viewport_, {}, impl_->outputHeight), color, false);
}

void DrawContext::FillRect(ScreenRect rect, Color color) {
  PutHeldClear();
  impl_->Fill(ToOutput(rect, viewport_, offset_, impl_->outputHeight), color, Channel(color.a) != 255);
}

void DrawContext::FillGradient(Color top, Color bottom) {
  // Flat bands, one per step of the 8-bit channel that changes most: it looks
  // the same as interpolating, and SDL's software geometry path costs 15
  // times as much as filling.
  const SDL_Color t = ToSdl(top), b = ToSdl(bottom);
  const int steps = std::max({std::abs(t.r - b.r), std::abs(t.g - b.g), std::abs(t.b - b.b), std::abs(t.a - b.a)});
  const int bands = std::clamp(steps + 1, 1, std::max(1, static_cast<int>(viewport_.h)));
  const float bandHeight = viewport_.h / static_cast<float>(bands);
  // Opaque bands overwrite: blending fills are ten times slower.
  const bool blend = t.a != 255 || b.a != 255;
  // Opaque bands cover the whole field: a clear before them is not needed.
  if (blend) PutHeldClear();
  if (impl_->canvas) impl_->canvas->clearPending = false;
  for (int i = 0; i < bands; ++i) {
    const float u = bands > 1 ? static_cast<float>(i) / static_cast<float>(bands - 1) : 0;
    const Color c{Lerp(bottom.r, top.r, u), Lerp(bottom.g, top.g, u), Lerp(bottom.b, top.b, u),
                  Lerp(bottom.a, top.a, u)};
    // Bands meet on whole pixels, so no row is left out or blended twice.
    const float y0 = std::round(bandHeight * static_cast<float>(i));
    const float y1 = i + 1 == bands ? viewport_.h : std::round(bandHeight * static_cast<float>(i + 1));
    impl_->Fill(ToOutput({0, y0, viewport_.w, y1 - y0}, viewport_, {}, impl_->outputHeight), c, blend);
  }
}

void DrawContext::DrawSprite(const Sprite& sprite, ScreenRect rect, Color tint, float degrees) {
  SpriteDrawOptions options;
  options.degrees = degrees;
  DrawSprite(sprite, rect, tint, options);
}

void DrawContext::DrawSprite(const Sprite& sprite, ScreenRect rect, Color tint, const SpriteDrawOptions& options) {
  if (!HasPixels(sprite) || tint.a <= 0) return;
  PutHeldClear();
  const SDL_FRect dst = ToOutput(rect, viewport_, offset_, impl_->outputHeight);
  const bool add = options.additive || sprite.additive;
  if (impl_->canvas) {
    impl_->canvas->DrawSprite(sprite, dst, tint, options, add);
  } else {
    impl_->renderer.DrawSprite(sprite, dst, tint, options, add);
  }
}

void DrawContext::Prepare(const Sprite& sprite) {
  if (!HasPixels(sprite)) return;
  if (impl_->canvas) {
    impl_->canvas->Soft(sprite);
  } else {
    impl_->renderer.Prepare(sprite);
  }
}

void DrawContext::DrawSilhouette(const Sprite& sprite, ScreenRect rect, Color color, const SpriteDrawOptions& options) {
  if (!HasPixels(sprite) || color.a <= 0) return;
  PutHeldClear();
  const SDL_FRect dst = ToOutput(rect, viewport_, offset_, impl_->outputHeight);
  if (impl_->canvas) {
    impl_->canvas->DrawSilhouette(sprite, dst, color, options);
  } else {
    impl_->renderer.DrawSilhouette(sprite, dst, color, options);
  }
}

void DrawContext::DrawSpriteFilled(const Sprite& sprite, ScreenRect rect, Color tint, float fill, bool horizontal) {
  fill = Clamp01(fill);
  if (!HasPixels(sprite) || fill <= 0 || tint.a <= 0) return;
  PutHeldClear();
  // Horizontal fills grow from the left, vertical ones from the bottom.
  SDL_Rect src{0, 0, sprite.width, sprite.height};
  ScreenRect part = rect;
  if (horizontal) {
    src.w = std::max(1, static_cast<int>(std::lround(sprite.width * fill)));
    part.w = rect.w * fill;
  } else {
    src.h = std::max(1, static_cast<int>(std::lround(sprite.height * fill)));
    src.y = sprite.height - src.h;  // rows run top down
    part.h = rect.h * fill;
  }
  const SDL_FRect dst = ToOutput(part, viewport_, offset_, impl_->outputHeight);
  SpriteDrawOptions options;
  options.additive = sprite.additive;
  if (impl_->canvas) {
    impl_->canvas->DrawSpriteFilled(sprite, dst, src, tint, options);
  } else {
    impl_->renderer.DrawSpriteFilled(sprite, dst, src, tint, options);
  }
}

void DrawContext::DrawTexture(const Texture2D& texture, ScreenRect rect, Color tint) {
  if (!HasPixels(texture) || tint.a <= 0) return;
  PutHeldClear();
  const SDL_FRect dst = ToOutput(rect, viewport_, offset_, impl_->outputHeight);
  if (impl_->canvas) {
    impl_->canvas->DrawTexture(texture, dst, tint);
  } else {
    impl_->renderer.DrawTexture(texture, dst, tint);
  }
}

void DrawContext::DrawText(std::string_view text, ScreenRect rect, const TextStyle& style) {
  if (style.color.a <= 0) return;
  PutHeldClear();
  const OutputPlace place{viewport_, offset_, impl_->outputHeight};
  if (impl_->canvas) {
    impl_->canvas->DrawText(text_, text, rect, style, place);
  } else {
    impl_->renderer.DrawText(text_, text, rect, style, place);
  }
}

void DrawContext::DrawScaledText(std::string_view text, Vec2 center, const TextStyle& style, float enlarge) {
  if (text.empty() || style.color.a <= 0) return;
  PutHeldClear();
  const bool glyphs = text.size() <= ComposedLabels::kMaxText && TextCache::HasGlyphsFor(text);
  const OutputPlace place{viewport_, offset_, impl_->outputHeight};
  if (glyphs && impl_->canvas) {
    impl_->canvas->DrawScaledLabel(text_, text, center, style, enlarge, place);
    return;
  }
  if (glyphs && impl_->renderer.DrawScaledGlyphs(text_, text, center, style, enlarge, place)) return;
  TextStyle whole = style;
  whole.pixelSize = style.pixelSize * enlarge;
  whole.outline = std::round(style.outline * enlarge);
  whole.align = TextAlign::Center;
  DrawText(text, {center.x, center.y, 0, 0}, whole);
}

void DrawContext::ForgetSprite(const Sprite& sprite) {
  impl_->renderer.Forget(sprite);
  if (impl_->canvas) impl_->canvas->Forget(sprite);
}

void DrawContext::ForgetTexture(const Texture2D& texture) {
  impl_->renderer.Forget(texture);
  if (impl_->canvas) impl_->canvas->Forget(texture);
}

void DrawContext::SceneLoaded() {
  if (impl_->canvas) impl_->canvas->SceneLoaded();
}

std::size_t DrawContext::UploadCount() const {
  return impl_->renderer.UploadCount() + (impl_->canvas ? impl_->canvas->UploadCount() : 0);
}

std::size_t DrawContext::ResampledCopies() const {
  return impl_->canvas ? impl_->canvas->resampled.Counts().hits : 0;
}

std::size_t DrawContext::GeometryCalls() const { return impl_->renderer.geometry.Calls(); }

void DrawContext::Flush() {
  PutHeldClear();
  impl_->renderer.Submit();
  if (impl_->canvas) impl_->canvas->held.EndFrame();
}

void DrawContext::HoldFrames(bool on) {
  if (impl_->canvas) impl_->canvas->held.SetEnabled(on);
}

// Through the renderer every frame is drawn whole.
bool DrawContext::ChangedWhole() const { return !impl_->canvas || impl_->canvas->held.ChangedWhole(); }

const std::vector<SoftCanvas::Box>& DrawContext::Changed() const {
  static const std::vector<SoftCanvas::Box> kNone;
  return impl_->canvas ? impl_->canvas->held.Changed() : kNone;
}

void DrawContext::PutHeldClear() {
  if (impl_->canvas) impl_->canvas->PutHeldClear(viewport_, impl_->outputHeight);
}

}  // namespace nf
