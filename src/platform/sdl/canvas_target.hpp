// A window's frame drawn by the engine's own canvas offscreen, then shown as
// one streaming texture: on a renderer that rasterises in software this costs
// a fraction of drawing every sprite through it.
#pragma once
#include "platform/headless/offscreen_target.hpp"
#include "platform/sdl/window_target.hpp"

namespace nf {

class CanvasTarget : public WindowTarget {
 public:
  CanvasTarget(World& world, SDL_Renderer* renderer) : world_(world), renderer_(renderer), canvas_(world) {}
  ~CanvasTarget() override;

  // The canvas follows the world's screen, which the backend sets to the field.
  void SetPlayField(SDL_Rect field, int) override { field_ = field; }
  void DropUploads() override;
  void DrawFrame(World& world) override;
  bool ReadPixels(Texture2D& out) override;
  void Present() override;
  const char* PathName() const override { return "canvas"; }
  void SceneLoaded() override { canvas_.SceneLoaded(); }

 private:
  bool Upload();

  World& world_;
  SDL_Renderer* renderer_;
  OffscreenTarget canvas_;
  SDL_Texture* texture_ = nullptr;  // the canvas's size, remade when it changes
  SDL_Rect field_{};
  bool drawn_ = false;
};

}  // namespace nf
