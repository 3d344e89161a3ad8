// Sprites through the engine's own canvas: images prepared once in its form,
// sizes drawn again copied from resampled images, labels composed once.
#include "platform/canvas_output.hpp"

#include <cassert>
#include <cmath>

namespace nf {
namespace {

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

CanvasOutput::CanvasOutput(SDL_Surface* target) : target(target) {
  assert(target->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(target));
  canvas.Attach(static_cast<std::uint8_t*>(target->pixels), target->w, target->h, target->pitch);
}

void CanvasOutput::SetClip(const SDL_Rect& clip) {
  // Held draws were boxed within the old clip, and the pixels kept were drawn under it.
  held.DrawHeldNow();
  held.Invalidate();
  canvas.SetClip(clip.x, clip.y, clip.x + clip.w, clip.y + clip.h);
}

void CanvasOutput::Clear(Color color) {
  ++frame;
  resampled.NextFrame();
  labels.NextFrame();
  textGetsThisFrame = 0;
  held.BeginFrame();
  clearPending = true;
  clearColor = color;
}

void CanvasOutput::PutClear(ScreenRect viewport, int outputHeight) {
  clearPending = false;
  Fill(ToOutput({0, 0, viewport.w, viewport.h}, viewport, {}, outputHeight), clearColor, false);
}

void CanvasOutput::Fill(const SDL_FRect& r, Color color, bool blend) {
  const float rgba[4] = {color.r, color.g, color.b, color.a};
  held.Fill(r.x, r.y, r.w, r.h, rgba, blend);
}

void CanvasOutput::DrawSprite(const Sprite& sprite, const SDL_FRect& dst, Color tint,
                              const SpriteDrawOptions& options, bool add) {
  const SoftImage& image = Soft(sprite);
  SoftDraw d = MakeSoftDraw(dst, tint, options);
  d.blend = add ? SoftBlend::Add : SoftBlend::Over;
  WholeImage(d, image);
  DrawWhole(image, d, options.passing);
}

void CanvasOutput::DrawSilhouette(const Sprite& sprite, const SDL_FRect& dst, Color color,
                                  const SpriteDrawOptions& options) {
  // The canvas fills the sprite's own alpha with the colour: no second image.
  const SoftImage& image = Soft(sprite);
  SoftDraw d = MakeSoftDraw(dst, color, options);
  d.silhouette = true;
  WholeImage(d, image);
  DrawWhole(image, d, options.passing);
}

void CanvasOutput::DrawSpriteFilled(const Sprite& sprite, const SDL_FRect& dst, const SDL_Rect& src, Color tint,
                                    const SpriteDrawOptions& options) {
  const SoftImage& image = Soft(sprite);
  SoftDraw d = MakeSoftDraw(dst, tint, options);
  d.srcX = static_cast<float>(src.x);
  d.srcY = static_cast<float>(src.y);
  d.srcW = static_cast<float>(src.w);
  d.srcH = static_cast<float>(src.h);
  held.Draw(image, d);
}

void CanvasOutput::DrawTexture(const Texture2D& texture, const SDL_FRect& dst, Color tint) {
  const SoftImage& image = Soft(texture);
  SoftDraw d = MakeSoftDraw(dst, tint, {});
  WholeImage(d, image);
  held.Draw(image, d);
}

void CanvasOutput::DrawText(TextCache& cache, std::string_view text, ScreenRect rect, const TextStyle& style,
                            const OutputPlace& place) {
  // The canvas puts short texts together from glyphs: a score that changes
  // every hit then rasterises nothing.
  if (!text.empty() && text.size() <= ComposedLabels::kMaxText && TextCache::HasGlyphsFor(text)) {
    if (const ComposedLabels::Label* label = labels.Get(cache, text, style, true, held)) {
      const SoftImage& image = label->image;
      const float w = static_cast<float>(image.Width()), h = static_cast<float>(image.Height());
      SoftDraw d = MakeSoftDraw(place.Map(AlignedIn(rect, w, h, style.align)), {1, 1, 1, style.color.a}, {});
      WholeImage(d, image);
      held.Draw(image, d);
    }
    return;
  }
  // The cache's least recently used label makes room for a new one: one
  // drawn earlier in this frame only once it has held as many as it keeps.
  if (++textGetsThisFrame >= cache.Capacity()) held.DrawHeldNow();
  const TextImage image = cache.Get(text, style);
  if (!image.texture) return;
  if (!image.pixels || image.pixels->Empty()) return;
  const ScreenRect at = AlignedIn(rect, static_cast<float>(image.width), static_cast<float>(image.height), style.align);
  SoftDraw d = MakeSoftDraw(place.Map(at), {1, 1, 1, style.color.a}, {});
  WholeImage(d, *image.pixels);
  held.Draw(*image.pixels, d);
}

void CanvasOutput::DrawScaledLabel(TextCache& cache, std::string_view text, Vec2 center, const TextStyle& style,
                                   float enlarge, const OutputPlace& place) {
  if (const ComposedLabels::Label* label = labels.Get(cache, text, style, false, held)) {
    const SoftImage& image = label->image;
    const float scale = style.pixelSize * enlarge / static_cast<float>(label->pixelSize);
    const float w = static_cast<float>(image.Width()) * scale, h = static_cast<float>(image.Height()) * scale;
    ScreenRect at{center.x - w * 0.5f, center.y - h * 0.5f, w, h};
    // At its own size on whole pixels, as DrawText puts labels: nothing resampled.
    if (std::fabs(scale - 1) < 1e-3f) at = {std::round(at.x), std::round(at.y), at.w, at.h};
    SoftDraw d = MakeSoftDraw(place.Map(at), {1, 1, 1, style.color.a}, {});
    WholeImage(d, image);
    // A pop's sizes last a frame or two each.
    DrawWhole(image, d, enlarge != 1);
  }
}

void CanvasOutput::Forget(const Sprite& sprite) {
  held.DrawHeldNow();  // a held draw may read its image
  softSprites.Forget(&sprite);
}

void CanvasOutput::Forget(const Texture2D& texture) {
  held.DrawHeldNow();
  softImages.Forget(&texture);
}

// Each scene load drops the canvas's copies of images that no frame asked
// for since the load before: a reloaded scene paints its panels anew, and the
// game-over screen makes a new screenshot texture every game, so the copies
// of the old ones would pile up (about 190 MB over 74 games). What the new
// scene draws is asked for again (its sprites are prepared with its first
// drawn frame), so steady play takes no memory for them. Images live for one
// scene unseen and are gone at the next load: at most two scenes' worth.
void CanvasOutput::SceneLoaded() {
  held.DrawHeldNow();
  softSprites.DropUnseenSince(frameAtLastLoad);
  softImages.DropUnseenSince(frameAtLastLoad);
  frameAtLastLoad = frame;
}

void CanvasOutput::DrawWhole(const SoftImage& image, SoftDraw d, bool passing) {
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

}  // namespace nf
