// DrawContext's output through an SDL renderer: sprite images uploaded once
// per sprite as textures, and put down as batched geometry.
#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/composed_labels.hpp"
#include "platform/draw_context.hpp"
#include "platform/draw_shared.hpp"
#include "platform/sdl/geometry_batch.hpp"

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

}  // namespace nf
