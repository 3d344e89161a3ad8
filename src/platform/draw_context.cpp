// Drawing through an SDL renderer or the software canvas: y-up play-field
// pixels turned into the output's top-left pixels, and sprite images
// uploaded (or prepared for the canvas) once per sprite.
#include "platform/draw_context.hpp"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/composed_labels.hpp"
#include "platform/draw_shared.hpp"
#include "platform/retained_canvas.hpp"
#include "platform/sdl/geometry_batch.hpp"
#include "platform/soft_canvas.hpp"
#include "platform/soft_resample_cache.hpp"
#include "platform/text_cache.hpp"
#include "platform/texture.hpp"

namespace nf {
namespace {

// One uploaded image. Sprites are keyed by address, and a sprite made after
// another was freed may get its address (a scene reload paints its sprites
// anew): the fingerprint tells them apart, and notices repainted pixels too.
struct Upload {
  SDL_Texture* texture = nullptr;
  std::uint64_t fingerprint = 0;
};

// The same for the software canvas: the image kept in its own form.
struct SoftUpload {
  SoftImage image;
  std::uint64_t fingerprint = 0;
  std::uint64_t checkedInFrame = 0;  // a particle burst draws one sprite fifty times a frame
};

using UploadMap = std::unordered_map<const void*, Upload>;

// The canvas's images by source, and the one asked for last: bursts and
// skies draw one image many times in a row, which then skips the lookup.
struct SoftCache {
  std::unordered_map<const void*, SoftUpload> map;
  const void* last = nullptr;
  SoftUpload* lastUpload = nullptr;  // map nodes never move

  void Forget(const void* key) {
    map.erase(key);
    if (last == key) last = nullptr;
  }

  // Images not looked up since `frame`: their source may well be gone, and
  // its address taken by another, so they would be kept for ever.
  void DropUnseenSince(std::uint64_t frame) {
    std::erase_if(map, [frame](const auto& entry) { return entry.second.checkedInFrame < frame; });
    last = nullptr;
    lastUpload = nullptr;
  }
};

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

SoftDraw MakeSoftDraw(const SDL_FRect& dst, Color tint, const SpriteDrawOptions& o) {
  SoftDraw d;
  d.x = dst.x;
  d.y = dst.y;
  d.w = dst.w;
  d.h = dst.h;
  d.degrees = -o.degrees;  // the canvas turns clockwise on the y-down output, as SDL does
  d.flipX = o.flipX;
  d.flipY = o.flipY;
  d.tint[0] = tint.r;
  d.tint[1] = tint.g;
  d.tint[2] = tint.b;
  d.tint[3] = tint.a;
  d.blend = o.additive ? SoftBlend::Add : SoftBlend::Over;
  return d;
}

void WholeImage(SoftDraw& d, const SoftImage& image) {
  d.srcW = static_cast<float>(image.Width());
  d.srcH = static_cast<float>(image.Height());
}

}  // namespace

struct DrawContext::Impl {
  SDL_Renderer* renderer = nullptr;
  UploadMap sprites;
  UploadMap silhouettes;
  UploadMap images;
  SoftCache softSprites;  // with the canvas; a silhouette draws from the sprite's image
  SoftCache softImages;
  std::vector<std::uint8_t> scratch;  // silhouette pixels before upload
  int outputHeight = 0;
  SoftCanvas canvas;
  RetainedCanvas held{canvas};  // every draw of a frame on the canvas goes through it
  SDL_Surface* target = nullptr;
  std::size_t textGetsThisFrame = 0;
  std::uint64_t frame = 1;  // counts clears: every frame starts with one
  std::uint64_t frameAtLastLoad = 0;
  // A clear held back: a full-screen opaque gradient right after it makes it
  // unnecessary, and the frame's pixels need not be written twice.
  bool clearPending = false;
  Color clearColor;
  ComposedLabels labels;
  SoftResampleCache resampled;
  GeometryBatch geometry;  // through a renderer: the sprites held for one call per texture

  // `uv0`..`uv1` of the texture over `dst`, tinted, turned and mirrored as
  // SDL_RenderCopyEx would put it (mirrored first, then turned).
  void Put(SDL_Texture* texture, SDL_BlendMode blend, const SDL_FRect& dst, Color tint, const SpriteDrawOptions& o,
           SDL_FPoint uv0 = {0, 0}, SDL_FPoint uv1 = {1, 1}) {
    if (o.flipX) std::swap(uv0.x, uv1.x);
    if (o.flipY) std::swap(uv0.y, uv1.y);
    // SDL turns clockwise in its y-down space; the game's angles are counter-clockwise.
    geometry.Add(renderer, texture, blend, {dst, uv0, uv1, ToSdl(tint), -o.degrees});
  }

  // A laid-out label's glyph textures with `at` (play-field pixels, y up)
  // as the box the canvas would compose them in: all outlines, then all
  // fills, so a neighbour's outline never covers a fill.
  void PutLabel(TextCache& cache, std::string_view text, const ComposedLabels::Layout& layout, ScreenRect at,
                const TextStyle& style, ScreenRect viewport, Vec2 offset) {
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
        Put(t, SDL_BLENDMODE_BLEND, ToOutput(r, viewport, offset, outputHeight), outline ? outlineTint : style.color, {});
      }
    }
  }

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

  // The canvas's image for `key`, prepared again when the pixels behind it
  // changed. Checked once a frame: pixels repainted in the middle of a frame
  // show from the next one on.
  template <typename Image>
  const SoftImage& Soft(SoftCache& cache, const Image& source, const std::uint8_t* rgba, int width, int height) {
    if (&source == cache.last && cache.lastUpload->checkedInFrame == frame) return cache.lastUpload->image;
    SoftUpload& up = cache.map[&source];
    cache.last = &source;
    cache.lastUpload = &up;
    if (up.checkedInFrame == frame && !up.image.Empty()) return up.image;
    up.checkedInFrame = frame;
    const std::uint64_t fingerprint = FingerprintOf(source);
    if (up.image.Empty() || up.fingerprint != fingerprint) {
      up.image.Assign(rgba, width, height, width * 4);
      up.fingerprint = fingerprint;
    }
    return up.image;
  }
  const SoftImage& Soft(const Sprite& s) { return Soft(softSprites, s, s.rgba.data(), s.width, s.height); }
  const SoftImage& Soft(const Texture2D& t) { return Soft(softImages, t, t.Pixels().data(), t.Width(), t.Height()); }

  // A whole image, unturned, goes down on whole pixels: its size rounded,
  // its centre kept within half a pixel. A size drawn again is then copied
  // from the resample cache, and looks the same as when it was drawn anew.
  void DrawWhole(const SoftImage& image, SoftDraw d, bool passing = false) {
    const bool turned = d.degrees != 0 && std::fmod(d.degrees, 360.0f) != 0;
    const long w = std::lround(d.w), h = std::lround(d.h);
    if (turned || w < 1 || h < 1 || !(std::fabs(d.x) < 1e6f) || !(std::fabs(d.y) < 1e6f)) {
      held.Draw(image, d);
      return;
    }
    const float x = std::floor(d.x + (d.w - static_cast<float>(w)) * 0.5f + 0.5f);
    const float y = std::floor(d.y + (d.h - static_cast<float>(h)) * 0.5f + 0.5f);
    const bool own = w == image.Width() && h == image.Height() && !d.flipX && !d.flipY;
    const SoftImage* sized =
        own       ? &image
        : passing ? nullptr
                  : resampled.Get(image, {static_cast<int>(w), static_cast<int>(h), d.flipX, d.flipY, d.blend});
    if (sized) {
      held.DrawAt(*sized, static_cast<int>(x), static_cast<int>(y), d);
      return;
    }
    d.x = x;
    d.y = y;
    d.w = static_cast<float>(w);
    d.h = static_cast<float>(h);
    held.Draw(image, d);
  }
};

DrawContext::DrawContext(SDL_Renderer* renderer, TextCache& text, ScreenRect viewport)
    : DrawContext(renderer, text, viewport, nullptr) {}

DrawContext::DrawContext(SDL_Renderer* renderer, TextCache& text, ScreenRect viewport, SDL_Surface* target)
    : renderer_(renderer), text_(text), viewport_(viewport), impl_(new Impl) {
  impl_->renderer = renderer;
  if (target && target->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(target)) {
    impl_->target = target;
    impl_->canvas.Attach(static_cast<std::uint8_t*>(target->pixels), target->w, target->h, target->pitch);
    text_.KeepPixels(true);
  }
  assert((!target || impl_->target) && "DrawContext: a software target must be an unlocked RGBA32 surface");
  SetViewport(viewport);
}

DrawContext::~DrawContext() {
  DropAll(impl_->sprites);
  DropAll(impl_->silhouettes);
  DropAll(impl_->images);
  delete impl_;
}

bool DrawContext::Software() const { return impl_->target != nullptr; }

void DrawContext::SetViewport(ScreenRect viewport) {
  impl_->geometry.Submit(renderer_);  // what is held was meant for the old clip
  viewport_ = viewport;
  int w = 0, h = 0;
  if (impl_->target) {
    h = impl_->target->h;
  } else if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) {
    h = static_cast<int>(viewport.y + viewport.h);
  }
  impl_->outputHeight = h;
  // Nothing drawn for the play field spills into the letterbox bars.
  const SDL_Rect clip{static_cast<int>(std::lround(viewport.x)),
                      static_cast<int>(std::lround(h - viewport.y - viewport.h)),
                      static_cast<int>(std::lround(viewport.w)), static_cast<int>(std::lround(viewport.h))};
  if (impl_->target) {
    // Held draws were boxed within the old clip, and the pixels kept were drawn under it.
    impl_->held.DrawHeldNow();
    impl_->held.Invalidate();
    impl_->canvas.SetClip(clip.x, clip.y, clip.x + clip.w, clip.y + clip.h);
  } else {
    SDL_RenderSetClipRect(renderer_, &clip);
  }
}

namespace {

void FillOutput(SDL_Renderer* renderer, RetainedCanvas* canvas, const SDL_FRect& r, Color color, bool blend) {
  if (canvas) {
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    canvas->Fill(r.x, r.y, r.w, r.h, rgba, blend);
    return;
  }
  const SDL_Color c = ToSdl(color);
  SDL_SetRenderDrawBlendMode(renderer, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
  SDL_RenderFillRectF(renderer, &r);
}

}  // namespace

void DrawContext::Clear(Color color) {
  ++impl_->frame;
  impl_->resampled.NextFrame();
  if (impl_->target) {
    impl_->labels.NextFrame();
    impl_->textGetsThisFrame = 0;
    impl_->held.BeginFrame();
    impl_->clearPending = true;
    impl_->clearColor = color;
    return;
  }
  // Only the play field: the letterbox bars are the window's.
  impl_->geometry.Submit(renderer_);
  const SDL_FRect r = ToOutput({0, 0, viewport_.w, viewport_.h}, viewport_, {}, impl_->outputHeight);
  FillOutput(renderer_, nullptr, r, color, false);
}

void DrawContext::FillRect(ScreenRect rect, Color color) {
  PutHeldClear();
  impl_->geometry.Submit(renderer_);
  const SDL_FRect r = ToOutput(rect, viewport_, offset_, impl_->outputHeight);
  FillOutput(renderer_, impl_->target ? &impl_->held : nullptr, r, color, Channel(color.a) != 255);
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
  RetainedCanvas* canvas = impl_->target ? &impl_->held : nullptr;
  // Opaque bands cover the whole field: a clear before them is not needed.
  if (blend) PutHeldClear();
  impl_->geometry.Submit(renderer_);
  impl_->clearPending = false;
  for (int i = 0; i < bands; ++i) {
    const float u = bands > 1 ? static_cast<float>(i) / static_cast<float>(bands - 1) : 0;
    const Color c{Lerp(bottom.r, top.r, u), Lerp(bottom.g, top.g, u), Lerp(bottom.b, top.b, u),
                  Lerp(bottom.a, top.a, u)};
    // Bands meet on whole pixels, so no row is left out or blended twice.
    const float y0 = std::round(bandHeight * static_cast<float>(i));
    const float y1 = i + 1 == bands ? viewport_.h : std::round(bandHeight * static_cast<float>(i + 1));
    const SDL_FRect r = ToOutput({0, y0, viewport_.w, y1 - y0}, viewport_, {}, impl_->outputHeight);
    FillOutput(renderer_, canvas, r, c, blend);
  }
}

void DrawContext::DrawSprite(const Sprite& sprite, ScreenRect rect, Color tint, float degrees) {
  SpriteDrawOptions options;
  options.degrees = degrees;
  DrawSprite(sprite, rect, tint, options);
}

namespace {

SDL_Texture* UploadSprite(SDL_Renderer* renderer, const Sprite& s) {
  return MakeTexture(renderer, s.rgba.data(), s.width, s.height);
}

}  // namespace

void DrawContext::DrawSprite(const Sprite& sprite, ScreenRect rect, Color tint, const SpriteDrawOptions& options) {
  if (!HasPixels(sprite) || tint.a <= 0) return;
  PutHeldClear();
  const SDL_FRect dst = ToOutput(rect, viewport_, offset_, impl_->outputHeight);
  const bool add = options.additive || sprite.additive;
  if (impl_->target) {
    const SoftImage& image = impl_->Soft(sprite);
    SoftDraw d = MakeSoftDraw(dst, tint, options);
    d.blend = add ? SoftBlend::Add : SoftBlend::Over;
    WholeImage(d, image);
    impl_->DrawWhole(image, d, options.passing);
    return;
  }
  SDL_Texture* texture = impl_->Get(impl_->sprites, &sprite, FingerprintOf(sprite),
                                    [&] { return UploadSprite(renderer_, sprite); });
  if (!texture) return;
  impl_->Put(texture, add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND, dst, tint, options);
}

void DrawContext::Prepare(const Sprite& sprite) {
  if (!HasPixels(sprite)) return;
  if (impl_->target) {
    impl_->Soft(sprite);
    return;
  }
  impl_->Get(impl_->sprites, &sprite, FingerprintOf(sprite), [&] { return UploadSprite(renderer_, sprite); });
}

void DrawContext::DrawSilhouette(const Sprite& sprite, ScreenRect rect, Color color, const SpriteDrawOptions& options) {
  if (!HasPixels(sprite) || color.a <= 0) return;
  PutHeldClear();
  const SDL_FRect dst = ToOutput(rect, viewport_, offset_, impl_->outputHeight);
  if (impl_->target) {
    // The canvas fills the sprite's own alpha with the colour: no second image.
    const SoftImage& image = impl_->Soft(sprite);
    SoftDraw d = MakeSoftDraw(dst, color, options);
    d.silhouette = true;
    WholeImage(d, image);
    impl_->DrawWhole(image, d, options.passing);
    return;
  }
  auto make = [&] {
    // White where the sprite is, with its alpha: colour modulation then paints it any colour.
    std::vector<std::uint8_t>& px = impl_->scratch;
    px.assign(sprite.rgba.begin(), sprite.rgba.end());
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;
    return MakeTexture(renderer_, px.data(), sprite.width, sprite.height);
  };
  SDL_Texture* texture = impl_->Get(impl_->silhouettes, &sprite, FingerprintOf(sprite), make);
  if (!texture) return;
  impl_->Put(texture, options.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND, dst, color, options);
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
  if (impl_->target) {
    const SoftImage& image = impl_->Soft(sprite);
    SoftDraw d = MakeSoftDraw(dst, tint, options);
    d.srcX = static_cast<float>(src.x);
    d.srcY = static_cast<float>(src.y);
    d.srcW = static_cast<float>(src.w);
    d.srcH = static_cast<float>(src.h);
    impl_->held.Draw(image, d);
    return;
  }
  SDL_Texture* texture = impl_->Get(impl_->sprites, &sprite, FingerprintOf(sprite),
                                    [&] { return UploadSprite(renderer_, sprite); });
  if (!texture) return;
  const float w = static_cast<float>(sprite.width), h = static_cast<float>(sprite.height);
  impl_->Put(texture, sprite.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND, dst, tint, options,
             {static_cast<float>(src.x) / w, static_cast<float>(src.y) / h},
             {static_cast<float>(src.x + src.w) / w, static_cast<float>(src.y + src.h) / h});
}

void DrawContext::DrawTexture(const Texture2D& texture, ScreenRect rect, Color tint) {
  if (!HasPixels(texture) || tint.a <= 0) return;
  PutHeldClear();
  const SDL_FRect dst = ToOutput(rect, viewport_, offset_, impl_->outputHeight);
  if (impl_->target) {
    const SoftImage& image = impl_->Soft(texture);
    SoftDraw d = MakeSoftDraw(dst, tint, {});
    WholeImage(d, image);
    impl_->held.Draw(image, d);
    return;
  }
  auto make = [&] { return MakeTexture(renderer_, texture.Pixels().data(), texture.Width(), texture.Height()); };
  SDL_Texture* t = impl_->Get(impl_->images, &texture, FingerprintOf(texture), make);
  if (!t) return;
  impl_->Put(t, SDL_BLENDMODE_BLEND, dst, tint, {});
}

void DrawContext::DrawText(std::string_view text, ScreenRect rect, const TextStyle& style) {
  if (style.color.a <= 0) return;
  PutHeldClear();
  // The canvas puts short texts together from glyphs: a score that changes
  // every hit then rasterises nothing.
  if (impl_->target && !text.empty() && text.size() <= ComposedLabels::kMaxText && TextCache::HasGlyphsFor(text)) {
    if (const ComposedLabels::Label* label = impl_->labels.Get(text_, text, style, true, impl_->held)) {
      const SoftImage& image = label->image;
      const float w = static_cast<float>(image.Width()), h = static_cast<float>(image.Height());
      const float xs[] = {rect.x, rect.x + (rect.w - w) * 0.5f, rect.x + rect.w - w};
      const ScreenRect at{std::round(xs[static_cast<int>(style.align)]), std::round(rect.y + (rect.h - h) * 0.5f), w, h};
      SoftDraw d = MakeSoftDraw(ToOutput(at, viewport_, offset_, impl_->outputHeight), {1, 1, 1, style.color.a}, {});
      WholeImage(d, image);
      impl_->held.Draw(image, d);
    }
    return;
  }
  // The cache may let go of a texture the batch holds to make room.
  impl_->geometry.Submit(renderer_);
  // Through a renderer short texts are put together from the very glyphs the
  // canvas composes them of, so that both paths show the same letters.
  if (!impl_->target && !text.empty() && text.size() <= ComposedLabels::kMaxText && TextCache::HasGlyphsFor(text)) {
    ComposedLabels::Layout layout;
    layout.set = text_.GlyphsAt(static_cast<int>(std::lround(style.pixelSize)),
                                std::max(0, static_cast<int>(std::lround(style.outline))));
    if (ComposedLabels::Lay(text_, text, layout)) {
      const float w = static_cast<float>(layout.width), h = static_cast<float>(layout.height);
      const float xs[] = {rect.x, rect.x + (rect.w - w) * 0.5f, rect.x + rect.w - w};
      const ScreenRect at{std::round(xs[static_cast<int>(style.align)]), std::round(rect.y + (rect.h - h) * 0.5f), w, h};
      impl_->PutLabel(text_, text, layout, at, style, viewport_, offset_);
      return;
    }
  }
  // The cache's least recently used label makes room for a new one: one
  // drawn earlier in this frame only once it has held as many as it keeps.
  if (impl_->target && ++impl_->textGetsThisFrame >= text_.Capacity()) impl_->held.DrawHeldNow();
  const TextImage image = text_.Get(text, style);
  if (!image.texture) return;
  const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
  const float xs[] = {rect.x, rect.x + (rect.w - w) * 0.5f, rect.x + rect.w - w};
  // Whole pixels keep glyph edges sharp.
  const ScreenRect at{std::round(xs[static_cast<int>(style.align)]), std::round(rect.y + (rect.h - h) * 0.5f), w, h};
  const SDL_FRect dst = ToOutput(at, viewport_, offset_, impl_->outputHeight);
  if (impl_->target) {
    if (!image.pixels || image.pixels->Empty()) return;
    SoftDraw d = MakeSoftDraw(dst, {1, 1, 1, style.color.a}, {});
    WholeImage(d, *image.pixels);
    impl_->held.Draw(*image.pixels, d);
    return;
  }
  impl_->Put(image.texture, SDL_BLENDMODE_BLEND, dst, {1, 1, 1, style.color.a}, {});
}

namespace {

// Labels longer than this go through the label cache.
constexpr std::size_t kMaxScaledText = ComposedLabels::kMaxText;

// A glyph of a label and where its fill image starts, in the glyph set's
// pixels from the pen's start.
struct PlacedGlyph {
  const Glyph* glyph;
  int x;
};

}  // namespace

void DrawContext::DrawScaledText(std::string_view text, Vec2 center, const TextStyle& style, float enlarge) {
  if (text.empty() || style.color.a <= 0) return;
  PutHeldClear();
  const bool glyphs = text.size() <= kMaxScaledText && TextCache::HasGlyphsFor(text);
  if (glyphs && impl_->target) {
    if (const ComposedLabels::Label* label = impl_->labels.Get(text_, text, style, false, impl_->held)) {
      const SoftImage& image = label->image;
      const float scale = style.pixelSize * enlarge / static_cast<float>(label->pixelSize);
      const float w = static_cast<float>(image.Width()) * scale, h = static_cast<float>(image.Height()) * scale;
      ScreenRect at{center.x - w * 0.5f, center.y - h * 0.5f, w, h};
      // At its own size on whole pixels, as DrawText puts labels: nothing resampled.
      if (std::fabs(scale - 1) < 1e-3f) at = {std::round(at.x), std::round(at.y), at.w, at.h};
      SoftDraw d = MakeSoftDraw(ToOutput(at, viewport_, offset_, impl_->outputHeight), {1, 1, 1, style.color.a}, {});
      WholeImage(d, image);
      // A pop's sizes last a frame or two each.
      impl_->DrawWhole(image, d, enlarge != 1);
    }
    return;
  }
  // Making a glyph set may let go of another's textures, which the batch may hold.
  if (glyphs) impl_->geometry.Submit(renderer_);
  GlyphSet* set = glyphs ? text_.Glyphs(style.pixelSize, style.outline) : nullptr;
  if (!set) {
    TextStyle whole = style;
    whole.pixelSize = style.pixelSize * enlarge;
    whole.outline = std::round(style.outline * enlarge);
    whole.align = TextAlign::Center;
    DrawText(text, {center.x, center.y, 0, 0}, whole);
    return;
  }
  // The pen runs from 0; the box around every image is what gets centred.
  PlacedGlyph placed[kMaxScaledText];
  int pen = 0, left = 0, right = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph* g = text_.GlyphOf(*set, text[i]);
    placed[i] = {g, pen + g->left};
    left = std::min(left, placed[i].x);
    right = std::max(right, placed[i].x + g->width);
    pen += g->advance + (i + 1 < text.size() ? text_.Kerning(*set, text[i], text[i + 1]) : 0);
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
      const SDL_FRect dst = ToOutput(rect, viewport_, offset_, impl_->outputHeight);
      if (impl_->target) {
        const SoftImage& image = outline ? g.outlinePixels : g.fillPixels;
        if (image.Empty()) continue;
        SoftDraw d = MakeSoftDraw(dst, tint, {});
        WholeImage(d, image);
        impl_->held.Draw(image, d);
      } else if (SDL_Texture* t = outline ? g.outline : g.fill) {
        impl_->Put(t, SDL_BLENDMODE_BLEND, dst, tint, {});
      }
    }
  }
}

void DrawContext::ForgetSprite(const Sprite& sprite) {
  impl_->geometry.Submit(renderer_);
  impl_->held.DrawHeldNow();  // a held draw may read its image
  Drop(impl_->sprites, &sprite);
  Drop(impl_->silhouettes, &sprite);
  impl_->softSprites.Forget(&sprite);
}

void DrawContext::ForgetTexture(const Texture2D& texture) {
  impl_->geometry.Submit(renderer_);
  impl_->held.DrawHeldNow();
  Drop(impl_->images, &texture);
  impl_->softImages.Forget(&texture);
}

// Each scene load drops the canvas's copies of images that no frame asked
// for since the load before: a reloaded scene paints its panels anew, and the
// game-over screen makes a new screenshot texture every game, so the copies
// of the old ones would pile up (about 190 MB over 74 games). What the new
// scene draws is asked for again (its sprites are prepared with its first
// drawn frame), so steady play takes no memory for them. Images live for one
// scene unseen and are gone at the next load: at most two scenes' worth.
void DrawContext::SceneLoaded() {
  impl_->held.DrawHeldNow();
  impl_->softSprites.DropUnseenSince(impl_->frameAtLastLoad);
  impl_->softImages.DropUnseenSince(impl_->frameAtLastLoad);
  impl_->frameAtLastLoad = impl_->frame;
}

std::size_t DrawContext::UploadCount() const {
  return impl_->sprites.size() + impl_->silhouettes.size() + impl_->images.size() + impl_->softSprites.map.size() +
         impl_->softImages.map.size();
}

std::size_t DrawContext::ResampledCopies() const { return impl_->resampled.Counts().hits; }

std::size_t DrawContext::GeometryCalls() const { return impl_->geometry.Calls(); }

void DrawContext::Flush() {
  PutHeldClear();
  impl_->geometry.Submit(renderer_);
  impl_->held.EndFrame();
}

void DrawContext::HoldFrames(bool on) { impl_->held.SetEnabled(on && impl_->target != nullptr); }

bool DrawContext::ChangedWhole() const { return impl_->held.ChangedWhole(); }

const std::vector<SoftCanvas::Box>& DrawContext::Changed() const { return impl_->held.Changed(); }

void DrawContext::PutHeldClear() {
  if (!impl_->clearPending) return;
  impl_->clearPending = false;
  const SDL_FRect r = ToOutput({0, 0, viewport_.w, viewport_.h}, viewport_, {}, impl_->outputHeight);
  FillOutput(renderer_, &impl_->held, r, impl_->clearColor, false);
}

}  // namespace nf
