// Drawing through an SDL renderer: y-up play-field pixels turned into the
// renderer's top-left pixels, and sprite textures uploaded once per sprite.
#include "platform/draw_context.hpp"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/text_cache.hpp"
#include "platform/texture.hpp"

namespace nf {
namespace {

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); }

SDL_Color ToSdl(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

// One uploaded image. Sprites are keyed by address, and a sprite made after
// another was freed may get its address (a scene reload paints its sprites
// anew): the fingerprint tells them apart, and notices repainted pixels too.
struct Upload {
  SDL_Texture* texture = nullptr;
  std::uint64_t fingerprint = 0;
};

// Size, name, buffer address, version and a 5 x 5 grid of sampled pixels:
// cheap enough for every draw. Two sprites that agree on all of it (same name,
// size and samples) would share a texture; sprites made by code never do.
std::uint64_t Fingerprint(const std::uint8_t* rgba, int width, int height, std::string_view name,
                          std::uint64_t version) {
  constexpr int kGrid = 5;
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix(static_cast<std::uint64_t>(width));
  mix(static_cast<std::uint64_t>(height));
  mix(reinterpret_cast<std::uintptr_t>(rgba));
  mix(version);
  for (char c : name) mix(static_cast<unsigned char>(c));
  for (int gy = 0; gy < kGrid; ++gy) {
    const int y = (2 * gy + 1) * height / (2 * kGrid);
    for (int gx = 0; gx < kGrid; ++gx) {
      const int x = (2 * gx + 1) * width / (2 * kGrid);
      std::uint32_t px;
      std::memcpy(&px, rgba + (static_cast<std::size_t>(y) * width + x) * 4, sizeof px);
      mix(px);
    }
  }
  return h;
}

std::uint64_t FingerprintOf(const Sprite& s) { return Fingerprint(s.rgba.data(), s.width, s.height, s.name, 0); }

bool HasPixels(const Sprite& s) {
  const bool sized = s.width > 0 && s.height > 0;
  assert((!sized || s.rgba.size() >= static_cast<std::size_t>(s.width) * s.height * 4) &&
         "Sprite: rgba must hold width * height pixels (use Sprite::Make)");
  return sized && s.rgba.size() >= static_cast<std::size_t>(s.width) * s.height * 4;
}

using UploadMap = std::unordered_map<const void*, Upload>;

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

void Modulate(SDL_Texture* texture, Color tint, SDL_BlendMode blend) {
  const SDL_Color c = ToSdl(tint);
  SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(texture, c.a);
  SDL_SetTextureBlendMode(texture, blend);
}

SDL_RendererFlip FlipOf(const SpriteDrawOptions& o) {
  return static_cast<SDL_RendererFlip>((o.flipX ? SDL_FLIP_HORIZONTAL : 0) | (o.flipY ? SDL_FLIP_VERTICAL : 0));
}

}  // namespace

struct DrawContext::Impl {
  UploadMap sprites;
  UploadMap silhouettes;
  UploadMap images;
  std::vector<std::uint8_t> scratch;  // silhouette pixels before upload
  int outputHeight = 0;

  // The texture for `key`, (re)uploaded when the image behind it changed.
  template <typename MakeFn>
  SDL_Texture* Get(UploadMap& map, const void* key, std::uint64_t fingerprint, MakeFn make) {
    auto it = map.find(key);
    if (it != map.end()) {
      if (it->second.fingerprint == fingerprint) return it->second.texture;
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    } else {
      it = map.emplace(key, Upload{}).first;
    }
    it->second = {make(), fingerprint};
    return it->second.texture;
  }
};

DrawContext::DrawContext(SDL_Renderer* renderer, TextCache& text, ScreenRect viewport)
    : renderer_(renderer), text_(text), viewport_(viewport), impl_(new Impl) {
  SetViewport(viewport);
}

DrawContext::~DrawContext() {
  DropAll(impl_->sprites);
  DropAll(impl_->silhouettes);
  DropAll(impl_->images);
  delete impl_;
}

void DrawContext::SetViewport(ScreenRect viewport) {
  viewport_ = viewport;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) h = static_cast<int>(viewport.y + viewport.h);
  impl_->outputHeight = h;
  // Nothing drawn for the play field spills into the letterbox bars.
  const SDL_Rect clip{static_cast<int>(std::lround(viewport.x)),
                      static_cast<int>(std::lround(h - viewport.y - viewport.h)),
                      static_cast<int>(std::lround(viewport.w)), static_cast<int>(std::lround(viewport.h))};
  SDL_RenderSetClipRect(renderer_, &clip);
}

namespace {

// Play-field pixels (y up, from the viewport's bottom left) to the
// renderer's (y down, from the output's top left).
SDL_FRect ToOutput(ScreenRect r, ScreenRect viewport, Vec2 offset, int outputHeight) {
  return {viewport.x + r.x + offset.x, static_cast<float>(outputHeight) - (viewport.y + r.y + offset.y + r.h), r.w,
          r.h};
}

}  // namespace

void DrawContext::Clear(Color color) {
  // Only the play field: the letterbox bars are the window's.
  const SDL_Color c = ToSdl(color);
  const SDL_FRect r = ToOutput({0, 0, viewport_.w, viewport_.h}, viewport_, {}, impl_->outputHeight);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderFillRectF(renderer_, &r);
}

void DrawContext::FillRect(ScreenRect rect, Color color) {
  const SDL_Color c = ToSdl(color);
  const SDL_FRect r = ToOutput(rect, viewport_, offset_, impl_->outputHeight);
  SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderFillRectF(renderer_, &r);
}

void DrawContext::FillGradient(Color top, Color bottom) {
  // Flat bands, one per step of the 8-bit channel that changes most: it looks
  // the same as interpolating, and SDL's software geometry path costs 15
  // times as much as filling.
  const SDL_Color t = ToSdl(top), b = ToSdl(bottom);
  const int steps = std::max({std::abs(t.r - b.r), std::abs(t.g - b.g), std::abs(t.b - b.b), std::abs(t.a - b.a)});
  const int bands = std::clamp(steps + 1, 1, std::max(1, static_cast<int>(viewport_.h)));
  const float bandHeight = viewport_.h / static_cast<float>(bands);
  // Opaque bands overwrite: SDL's blending fill is ten times slower.
  SDL_SetRenderDrawBlendMode(renderer_, t.a == 255 && b.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  for (int i = 0; i < bands; ++i) {
    const float u = bands > 1 ? static_cast<float>(i) / static_cast<float>(bands - 1) : 0;
    const SDL_Color c = ToSdl({Lerp(bottom.r, top.r, u), Lerp(bottom.g, top.g, u), Lerp(bottom.b, top.b, u),
                               Lerp(bottom.a, top.a, u)});
    // Bands meet on whole pixels, so no row is left out or blended twice.
    const float y0 = std::round(bandHeight * static_cast<float>(i));
    const float y1 = i + 1 == bands ? viewport_.h : std::round(bandHeight * static_cast<float>(i + 1));
    const SDL_FRect r = ToOutput({0, y0, viewport_.w, y1 - y0}, viewport_, {}, impl_->outputHeight);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer_, &r);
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
  SDL_Texture* texture = impl_->Get(impl_->sprites, &sprite, FingerprintOf(sprite),
                                    [&] { return UploadSprite(renderer_, sprite); });
  if (!texture) return;
  const bool add = options.additive || sprite.additive;
  Modulate(texture, tint, add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  const SDL_FRect dst = ToOutput(rect, viewport_, offset_, impl_->outputHeight);
  // SDL turns clockwise in its y-down space; the game's angles are counter-clockwise.
  SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, -options.degrees, nullptr, FlipOf(options));
}

void DrawContext::DrawSilhouette(const Sprite& sprite, ScreenRect rect, Color color, const SpriteDrawOptions& options) {
  if (!HasPixels(sprite) || color.a <= 0) return;
  auto make = [&] {
    // White where the sprite is, with its alpha: colour modulation then paints it any colour.
    std::vector<std::uint8_t>& px = impl_->scratch;
    px.assign(sprite.rgba.begin(), sprite.rgba.end());
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;
    return MakeTexture(renderer_, px.data(), sprite.width, sprite.height);
  };
  SDL_Texture* texture =
      impl_->Get(impl_->silhouettes, &sprite, FingerprintOf(sprite), make);
  if (!texture) return;
  Modulate(texture, color, options.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  const SDL_FRect dst = ToOutput(rect, viewport_, offset_, impl_->outputHeight);
  SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, -options.degrees, nullptr, FlipOf(options));
}

void DrawContext::DrawSpriteFilled(const Sprite& sprite, ScreenRect rect, Color tint, float fill, bool horizontal) {
  fill = Clamp01(fill);
  if (!HasPixels(sprite) || fill <= 0 || tint.a <= 0) return;
  SDL_Texture* texture = impl_->Get(impl_->sprites, &sprite, FingerprintOf(sprite),
                                    [&] { return UploadSprite(renderer_, sprite); });
  if (!texture) return;
  Modulate(texture, tint, sprite.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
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
  SDL_RenderCopyF(renderer_, texture, &src, &dst);
}

void DrawContext::DrawTexture(const Texture2D& texture, ScreenRect rect, Color tint) {
  const std::size_t bytes = static_cast<std::size_t>(texture.Width()) * texture.Height() * 4;
  if (texture.Width() <= 0 || texture.Height() <= 0 || texture.Pixels().size() < bytes || tint.a <= 0) return;
  auto make = [&] { return MakeTexture(renderer_, texture.Pixels().data(), texture.Width(), texture.Height()); };
  const std::uint64_t fingerprint =
      Fingerprint(texture.Pixels().data(), texture.Width(), texture.Height(), {}, texture.Version());
  SDL_Texture* t = impl_->Get(impl_->images, &texture, fingerprint, make);
  if (!t) return;
  Modulate(t, tint, SDL_BLENDMODE_BLEND);
  const SDL_FRect dst = ToOutput(rect, viewport_, offset_, impl_->outputHeight);
  SDL_RenderCopyF(renderer_, t, nullptr, &dst);
}

void DrawContext::DrawText(std::string_view text, ScreenRect rect, const TextStyle& style) {
  if (style.color.a <= 0) return;
  const TextImage image = text_.Get(text, style);
  if (!image.texture) return;
  const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
  const float xs[] = {rect.x, rect.x + (rect.w - w) * 0.5f, rect.x + rect.w - w};
  // Whole pixels keep glyph edges sharp.
  const ScreenRect at{std::round(xs[static_cast<int>(style.align)]), std::round(rect.y + (rect.h - h) * 0.5f), w, h};
  Modulate(image.texture, {1, 1, 1, style.color.a}, SDL_BLENDMODE_BLEND);
  const SDL_FRect dst = ToOutput(at, viewport_, offset_, impl_->outputHeight);
  SDL_RenderCopyF(renderer_, image.texture, nullptr, &dst);
}

void DrawContext::ForgetSprite(const Sprite& sprite) {
  Drop(impl_->sprites, &sprite);
  Drop(impl_->silhouettes, &sprite);
}

void DrawContext::ForgetTexture(const Texture2D& texture) { Drop(impl_->images, &texture); }

std::size_t DrawContext::UploadCount() const {
  return impl_->sprites.size() + impl_->silhouettes.size() + impl_->images.size();
}

}  // namespace nf
