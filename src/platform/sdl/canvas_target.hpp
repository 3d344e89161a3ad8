// A window's frame drawn by the engine's own canvas offscreen, then shown:
// on a renderer that rasterises in software this costs a fraction of drawing
// every sprite through it. SDL's software renderer keeps the window's memory,
// so the canvas goes there directly, only where it changed; other renderers
// get it as one streaming texture.
#pragma once
#include "platform/headless/offscreen_target.hpp"
#include "platform/sdl/surface_presenter.hpp"
#include "platform/sdl/window_target.hpp"

namespace nf {

class CanvasTarget : public WindowTarget {
 public:
  CanvasTarget(World& world, SDL_Renderer* renderer);
  ~CanvasTarget() override;

  // The canvas follows the world's screen, which the backend sets to the field.
  // A resized window's memory is new, whatever its address: shown whole.
  void SetPlayField(SDL_Rect field, int) override {
    field_ = field;
    presenter_.Invalidate();
  }
  void DropUploads() override;
  void DrawFrame(World& world) override;
  bool ReadPixels(Texture2D& out) override;
  void Present() override;
  const char* PathName() const override { return "canvas"; }
  void SceneLoaded() override { canvas_.SceneLoaded(); }
  void Invalidate() override { presenter_.Invalidate(); }
  // Rectangles the last frame sent to the window's memory, 0 through a texture
  // or where nothing changed.
  std::size_t SentRects() const { return presenter_.SentRects(); }

 private:
  bool Upload();
  void PresentTexture();

  World& world_;
  SDL_Renderer* renderer_;
  OffscreenTarget canvas_;
  SurfacePresenter presenter_;
  bool intoSurface_;  // the renderer is SDL's software one, drawing into the window's memory
  SDL_Texture* texture_ = nullptr;  // the canvas's size, remade when it changes
  SDL_Rect field_{};
  bool drawn_ = false;
  int drawsSinceShown_ = 0;
};

}  // namespace nf
