// Drawing through an SDL renderer or the software canvas: y-up play-field
// pixels turned into the output's top-left pixels, then handed to the one
// output this context draws with.
#include "platform/draw_context.hpp"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/canvas_output.hpp"
#include "platform/draw_shared.hpp"
#include "platform/renderer_output.hpp"
#include "platform/text_cache.hpp"

namespace nf {

// Draws play-field shapes, sprites and text through one of two outputs: the software canvas if the
// constructor made one, otherwise the renderer. A visible draw puts down any held clear, maps its
// rectangle to output pixels using the viewport, shake offset and output height, and hands it
// over. SetViewport supplies the height for that y flip and the clip, so the constructor calls it
// before anything can be drawn. Flush ends the frame by putting down what is still held.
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
  // The canvas is made only for an RGBA32 surface that needs no locking. With any other target it
  // stays null, and as every method picks its output by that pointer, draws then go through the
  // renderer.
  if (target && target->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(target)) {
    impl_->canvas = std::make_unique<CanvasOutput>(target);
    text_.KeepPixels(true);
  }
  assert((!target || impl_->canvas) && "DrawContext: a software target must be an unlocked RGBA32 surface");
  // This has to follow the canvas's creation: the height comes from the canvas's target, and the
  // clip is set on whichever output is in use.
  SetViewport(viewport);
}

// Impl is complete only in this file, so it is deleted here. The deleted copy operations keep the
// raw pointer with a single owner.
DrawContext::~DrawContext() { delete impl_; }

bool DrawContext::Software() const { return impl_->canvas != nullptr; }

void DrawContext::SetViewport(ScreenRect viewport) {
  viewport_ = viewport;
  int w = 0, h = 0;
  if (impl_->canvas) {
    h = impl_->canvas->target->h;
  } else if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) {
    // If the size query fails, the viewport's top edge stands in for the output height, which
    // amounts to assuming no bar above the play field.
    h = static_cast<int>(viewport.y + viewport.h);
  }
  // Later draws flip y with this height, so it must match the output. In an output 1080 high, a
  // viewport at y 100 and 800 high gets a clip starting 1080 - 100 - 800 = 180 rows from the top.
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
  // Opacity is judged after rounding to 8 bits: an alpha of 0.999 becomes 255 and overwrites,
  // while 0.99 becomes 252 and blends.
  impl_->Fill(ToOutput(rect, viewport_, offset_, impl_->outputHeight), color, Channel(color.a) != 255);
}

void DrawContext::FillGradient(Color top, Color bottom) {
  // Flat bands, one per step of the 8-bit channel that changes most: it looks
  // the same as interpolating, and SDL's software geometry path costs 15
  // times as much as filling.
  const SDL_Color t = ToSdl(top), b = ToSdl(bottom);
  const int steps = std::max({std::abs(t.r - b.r), std::abs(t.g - b.g), std::abs(t.b - b.b), std::abs(t.a - b.a)});
  // Colours 40 steps apart give 41 bands, but a field 30 pixels high gets only 30, so no band is
  // thinner than a pixel. The inner max keeps the upper bound from dropping below 1, which clamp
  // requires.
  const int bands = std::clamp(steps + 1, 1, std::max(1, static_cast<int>(viewport_.h)));
  const float bandHeight = viewport_.h / static_cast<float>(bands);
  // Opaque bands overwrite: blending fills are ten times slower.
  const bool blend = t.a != 255 || b.a != 255;
  // Opaque bands cover the whole field: a clear before them is not needed.
  if (blend) PutHeldClear();
  // For opaque bands this discards the held clear undrawn. For blended ones it was already put
  // down above, since they need the cleared pixels beneath them.
  if (impl_->canvas) impl_->canvas->clearPending = false;
  for (int i = 0; i < bands; ++i) {
    // Band 0 lies at the bottom because y runs up, so u goes from 0 (bottom colour) to 1 (top
    // colour). A single band takes the bottom colour and avoids dividing by zero.
    const float u = bands > 1 ? static_cast<float>(i) / static_cast<float>(bands - 1) : 0;
    const Color c{Lerp(bottom.r, top.r, u), Lerp(bottom.g, top.g, u), Lerp(bottom.b, top.b, u),
                  Lerp(bottom.a, top.a, u)};
    // Bands meet on whole pixels, so no row is left out or blended twice.
    const float y0 = std::round(bandHeight * static_cast<float>(i));
    const float y1 = i + 1 == bands ? viewport_.h : std::round(bandHeight * static_cast<float>(i + 1));
    // The empty offset keeps the background still while the image shakes; moving it would uncover
    // a strip along an edge of the field.
    impl_->Fill(ToOutput({0, y0, viewport_.w, y1 - y0}, viewport_, {}, impl_->outputHeight), c, blend);
  }
}

void DrawContext::DrawSprite(const Sprite& sprite, ScreenRect rect, Color tint, float degrees) {
  SpriteDrawOptions options;
  options.degrees = degrees;
  DrawSprite(sprite, rect, tint, options);
}

void DrawContext::DrawSprite(const Sprite& sprite, ScreenRect rect, Color tint, const SpriteDrawOptions& options) {
  // Returning before PutHeldClear matters: an invisible sprite leaves the clear pending, so an
  // opaque gradient after it can still make that clear unnecessary.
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
    // Called only for its side effect of building the canvas image; the result is not needed here.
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
  // Source and destination shrink by the same fraction, so the image is cropped rather than
  // squeezed. A sprite 64 rows high at fill 0.25 uses rows 48 to 63, drawn in the bottom quarter
  // of `rect`. At least one source pixel is kept, so a tiny fill never yields an empty source.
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
  // The rectangle is passed on unmapped, together with the place, because aligning text needs the
  // size of its image first.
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
  // The renderer may decline by returning false; the text then falls through to being drawn whole,
  // as does text that is too long or has characters without cached glyphs.
  if (glyphs && impl_->renderer.DrawScaledGlyphs(text_, text, center, style, enlarge, place)) return;
  TextStyle whole = style;
  // The enlargement is folded into the style here: size 40 with outline 3 at 1.5 becomes size 60
  // with outline 5, as 4.5 rounds up.
  whole.pixelSize = style.pixelSize * enlarge;
  whole.outline = std::round(style.outline * enlarge);
  whole.align = TextAlign::Center;
  // A rectangle of zero size, aligned to its centre, puts the text's middle on `center` both ways.
  DrawText(text, {center.x, center.y, 0, 0}, whole);
}

void DrawContext::ForgetSprite(const Sprite& sprite) {
  // The renderer output exists even beside a canvas, so both are told.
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
  // Needed for a frame in which nothing was drawn after the clear. It comes before EndFrame so
  // that the clear still belongs to the frame being closed.
  PutHeldClear();
  impl_->renderer.Submit();
  if (impl_->canvas) impl_->canvas->held.EndFrame();
}

void DrawContext::HoldFrames(bool on) {
  if (impl_->canvas) impl_->canvas->held.SetEnabled(on);
}

// Through the renderer every frame is drawn whole.
bool DrawContext::ChangedWhole() const { return !impl_->canvas || impl_->canvas->held.ChangedWhole(); }

// An empty list does not by itself mean an unchanged frame: through the renderer it is always
// empty while ChangedWhole() is true, so ask that first. The static vector keeps the returned
// reference valid.
const std::vector<SoftCanvas::Box>& DrawContext::Changed() const {
  static const std::vector<SoftCanvas::Box> kNone;
  return impl_->canvas ? impl_->canvas->held.Changed() : kNone;
}

// Draws call this before putting down their own pixels; afterwards, the clear would paint over
// them. The renderer needs no such step, as Clear fills there at once.
void DrawContext::PutHeldClear() {
  if (impl_->canvas) impl_->canvas->PutHeldClear(viewport_, impl_->outputHeight);
}

}  // namespace nf
