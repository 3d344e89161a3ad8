// A window's frame drawn through its SDL renderer, the sprites as batched
// geometry: one call per run of sprites that share a texture.
#pragma once
#include <memory>

#include "platform/sdl/window_target.hpp"

namespace nf {

class DrawContext;
class TextCache;

class RendererTarget : public WindowTarget {
 public:
  RendererTarget(World& world, SDL_Renderer* renderer);
  ~RendererTarget() override;

  void SetPlayField(SDL_Rect field, int outputHeight) override;
  void DropUploads() override;
  void DrawFrame(World& world) override;
  bool ReadPixels(Texture2D& out) override;
  void Present() override;
  const char* PathName() const override { return DrawPathName(DrawPath::Geometry); }
  // Calls that put sprites down so far, for tests and stats.
  std::size_t GeometryCalls() const;

 private:
  // The context keeps the uploaded sprites, so it lives as long as the renderer.
  DrawContext& Context();

  World& world_;
  SDL_Renderer* renderer_;
  std::unique_ptr<TextCache> text_;
  std::unique_ptr<DrawContext> context_;  // destroyed before the text it draws with
  SDL_Rect field_{};
  ScreenRect viewport_;
  bool drawn_ = false;
};

}  // namespace nf
