// DrawContext's output through the engine's own canvas, into an RGBA32
// surface (a window's memory, an offscreen frame): each image prepared once
// in the canvas's form, every draw of a frame held so that only what changed
// is put down.
#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "platform/composed_labels.hpp"
#include "platform/draw_context.hpp"
#include "platform/draw_shared.hpp"
#include "platform/retained_canvas.hpp"
#include "platform/soft_canvas.hpp"
#include "platform/soft_resample_cache.hpp"
#include "platform/texture.hpp"

namespace nf {

// The canvas's image of one source kept in its own form.
struct SoftUpload {
  SoftImage image;
  std::uint64_t fingerprint = 0;
  std::uint64_t checkedInFrame = 0;  // a particle burst draws one sprite fifty times a frame
};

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

// Rectangles come in the target's pixels (y down), already mapped.
struct CanvasOutput {
  // `target`: an unlocked RGBA32 surface.
  explicit CanvasOutput(SDL_Surface* target);
  CanvasOutput(const CanvasOutput&) = delete;
  CanvasOutput& operator=(const CanvasOutput&) = delete;

  void SetClip(const SDL_Rect& clip);
  // Starts a frame with a clear held back until the first draw.
  void Clear(Color color);
  // Puts down the clear held back, over the play field at `viewport`.
  void PutHeldClear(ScreenRect viewport, int outputHeight) {
    if (clearPending) PutClear(viewport, outputHeight);
  }
  void PutClear(ScreenRect viewport, int outputHeight);
  void Fill(const SDL_FRect& r, Color color, bool blend);
  void DrawSprite(const Sprite& sprite, const SDL_FRect& dst, Color tint, const SpriteDrawOptions& options, bool add);
  void DrawSilhouette(const Sprite& sprite, const SDL_FRect& dst, Color color, const SpriteDrawOptions& options);
  // `src` in the sprite's texels, rows top down.
  void DrawSpriteFilled(const Sprite& sprite, const SDL_FRect& dst, const SDL_Rect& src, Color tint,
                        const SpriteDrawOptions& options);
  void DrawTexture(const Texture2D& texture, const SDL_FRect& dst, Color tint);
  // `rect` in play-field pixels, as DrawContext::DrawText takes it.
  void DrawText(TextCache& cache, std::string_view text, ScreenRect rect, const TextStyle& style,
                const OutputPlace& place);
  // A label short enough to compose, as DrawContext::DrawScaledText takes it.
  void DrawScaledLabel(TextCache& cache, std::string_view text, Vec2 center, const TextStyle& style, float enlarge,
                       const OutputPlace& place);
  void Forget(const Sprite& sprite);
  void Forget(const Texture2D& texture);
  void SceneLoaded();
  std::size_t UploadCount() const { return softSprites.map.size() + softImages.map.size(); }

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
  void DrawWhole(const SoftImage& image, SoftDraw d, bool passing = false);

  SoftCache softSprites;  // a silhouette draws from the sprite's image
  SoftCache softImages;
  SoftCanvas canvas;
  RetainedCanvas held{canvas};  // every draw of a frame goes through it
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
};

}  // namespace nf
