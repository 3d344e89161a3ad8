// What a frame is drawn with: an SDL renderer (a window's), or the engine's
// own rasteriser on an offscreen surface, the text cache and the sprites'
// uploaded images. Coordinates are screen pixels of the play field, origin
// bottom left, y up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math.hpp"
#include "platform/soft_canvas.hpp"
#include "platform/sprite.hpp"

struct SDL_Renderer;
struct SDL_Surface;

namespace nf {

class Texture2D;
class TextCache;

enum class TextAlign : std::uint8_t { Left, Center, Right };

struct TextStyle {
  float pixelSize = 48;  // at the current screen, already scaled
  Color color{1, 1, 1, 1};
  TextAlign align = TextAlign::Center;
  float outline = 0;  // outline width in pixels, 0 for none
  Color outlineColor{0, 0, 0, 0.8f};
};

// How a sprite is put down beyond its rectangle and tint.
struct SpriteDrawOptions {
  float degrees = 0;  // counter-clockwise about the rectangle's centre
  bool flipX = false;
  bool flipY = false;
  bool additive = false;  // glow: adds light instead of covering (also when the sprite says so)
  // A size held for a moment only (a widening ring, a flicker): the
  // software canvas then keeps no resampled copy of it.
  bool passing = false;
};

class DrawContext {
 public:
  // `viewport` is where the play field sits in the renderer's output (letterboxing).
  DrawContext(SDL_Renderer* renderer, TextCache& text, ScreenRect viewport);
  // Draws into `target`'s RGBA32 pixels with the engine's rasteriser instead
  // of through the renderer, which then only makes the text cache's textures.
  DrawContext(SDL_Renderer* renderer, TextCache& text, ScreenRect viewport, SDL_Surface* target);
  ~DrawContext();
  DrawContext(const DrawContext&) = delete;
  DrawContext& operator=(const DrawContext&) = delete;

  SDL_Renderer* Renderer() const { return renderer_; }
  TextCache& Text() const { return text_; }
  ScreenRect Viewport() const { return viewport_; }
  // Shakes the drawn image only; game logic never sees it.
  void SetOffset(Vec2 offset) { offset_ = offset; }
  Vec2 Offset() const { return offset_; }
  // After a window resize: the new place of the play field in the output.
  void SetViewport(ScreenRect viewport);

  // Fills the play field, letterbox bars untouched.
  void Clear(Color color);
  void FillRect(ScreenRect rect, Color color);
  // A vertical gradient over the whole play field.
  void FillGradient(Color top, Color bottom);
  // The sprite stretched over `rect`, turned by `degrees` about its centre.
  void DrawSprite(const Sprite& sprite, ScreenRect rect, Color tint, float degrees = 0);
  // Only the left `fill` part (0..1) of the sprite, for fill-amount images.
  void DrawSpriteFilled(const Sprite& sprite, ScreenRect rect, Color tint, float fill, bool horizontal);
  void DrawSprite(const Sprite& sprite, ScreenRect rect, Color tint, const SpriteDrawOptions& options);
  // Makes what drawing the sprite needs (its canvas image or its texture)
  // now, so that its first draw takes no memory.
  void Prepare(const Sprite& sprite);
  // The sprite's shape filled with one colour (a hit flash laid over it).
  void DrawSilhouette(const Sprite& sprite, ScreenRect rect, Color color, const SpriteDrawOptions& options);
  void DrawTexture(const Texture2D& texture, ScreenRect rect, Color tint);
  // Aligned in `rect` horizontally by style.align, centred vertically.
  void DrawText(std::string_view text, ScreenRect rect, const TextStyle& style);
  // Centred on `center` both ways at any, also fractional, style.pixelSize
  // (style.outline in pixels at that size): put together from cached glyphs,
  // so a label that shrinks, grows or pops rasterises nothing new. `enlarge`
  // draws it that much larger from the same glyphs, for a moment (a pop).
  // Text beyond printable ASCII goes through DrawText.
  void DrawScaledText(std::string_view text, Vec2 center, const TextStyle& style, float enlarge = 1);
  // True when drawing with the engine's rasteriser.
  bool Software() const;
  // Puts down what is held back (a clear waiting to see whether a gradient
  // over the whole field makes it unnecessary, sprites waiting for one
  // geometry call per texture): call before reading or showing the frame.
  void Flush();
  // With the canvas: each frame's draws (from Clear to Flush) are held and
  // put down only where they differ from the frame before, the target
  // keeping its pixels between frames. The same pixels as drawing every
  // frame whole; off by default.
  void HoldFrames(bool on);
  // Where the last flushed frame may differ from the one before, in the
  // target's pixels (disjoint); ChangedWhole() when that is all of it.
  bool ChangedWhole() const;
  const std::vector<SoftCanvas::Box>& Changed() const;
  // Calls that put sprites down through the renderer so far, for tests and stats.
  std::size_t GeometryCalls() const;

  // Drops uploaded textures of sprites that no longer exist.
  void ForgetSprite(const Sprite& sprite);
  void ForgetTexture(const Texture2D& texture);
  // A scene was loaded: the canvas forgets images unseen since the load before.
  void SceneLoaded();
  // Textures uploaded so far (sprites, silhouettes, images), for tests and stats.
  std::size_t UploadCount() const;
  // Draws the software canvas copied from resampled images it kept, so far,
  // for tests and stats.
  std::size_t ResampledCopies() const;

 private:
  void PutHeldClear();

  struct Impl;
  SDL_Renderer* renderer_;
  TextCache& text_;
  ScreenRect viewport_;
  Vec2 offset_;
  Impl* impl_;
};

}  // namespace nf
