// Drawing without a window: the engine's rasteriser on an RGBA surface of the
// world's screen size, read back as pixels or saved as PNG.
#pragma once
#include <memory>
#include <string>

#include "platform/world.hpp"

struct SDL_Renderer;
struct SDL_Surface;

namespace nf {

class DrawContext;
class TextCache;

class OffscreenTarget : public FrameTarget {
 public:
  explicit OffscreenTarget(ScreenSize size = {});
  explicit OffscreenTarget(const World& world) : OffscreenTarget(world.screen) {}
  ~OffscreenTarget() override;
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  // False when SDL could not make the surface or the renderer; Error() says why.
  bool Ok() const { return renderer_ != nullptr; }
  const std::string& Error() const { return error_; }
  ScreenSize Size() const { return size_; }

  // Follows the world's screen size if it changed since the last frame.
  void DrawFrame(World& world) override;
  bool ReadPixels(Texture2D& out) override;
  bool DrawsEveryFrame() const override { return false; }
  void SceneLoaded() override;
  // The last drawn frame; false when nothing was drawn or writing failed.
  bool SavePng(const std::string& path);

  // Frames drawn only where they changed since the one before (see
  // DrawContext::HoldFrames); kept when the target is rebuilt.
  void HoldFrames(bool on);

  // Valid while Ok(); rebuilt (with empty caches) when the size changes.
  TextCache& Text() { return *text_; }
  DrawContext& Context() { return *context_; }
  // The drawn pixels, RGBA32; nullptr unless Ok().
  const SDL_Surface* Surface() const { return surface_; }

 private:
  void Build(ScreenSize size);
  void Release();

  ScreenSize size_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<TextCache> text_;
  std::unique_ptr<DrawContext> context_;  // goes before the text it draws with
  std::string error_;
  bool drawn_ = false;
  bool holdFrames_ = false;
};

}  // namespace nf
