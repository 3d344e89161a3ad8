// The offscreen frame target. SDL surfaces and its software renderer need no
// video subsystem, so this works with no display and without SDL_Init.
#include "platform/headless/offscreen_target.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/draw_context.hpp"
#include "platform/render_system.hpp"
#include "platform/text_cache.hpp"
#include "platform/texture.hpp"

namespace nf {

OffscreenTarget::OffscreenTarget(ScreenSize size) { Build(size); }

OffscreenTarget::~OffscreenTarget() { Release(); }

void OffscreenTarget::Release() {
  context_.reset();
  text_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  renderer_ = nullptr;
  surface_ = nullptr;
  drawn_ = false;
}

void OffscreenTarget::Build(ScreenSize size) {
  Release();
  size_ = {std::max(1, size.width), std::max(1, size.height)};
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, size_.width, size_.height, 32, SDL_PIXELFORMAT_RGBA32);
  renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
  if (!renderer_) {
    error_ = std::string("The offscreen renderer could not be made: ") + SDL_GetError();
    return;
  }
  error_.clear();
  text_ = std::make_unique<TextCache>(renderer_);
  const ScreenRect field{0, 0, static_cast<float>(size_.width), static_cast<float>(size_.height)};
  // The renderer only makes the text cache's textures: the frame itself is
  // drawn by the engine's rasteriser, which needs no temporary surfaces.
  context_ = std::make_unique<DrawContext>(renderer_, *text_, field, surface_);
  context_->HoldFrames(holdFrames_);
}

void OffscreenTarget::HoldFrames(bool on) {
  holdFrames_ = on;
  if (context_) context_->HoldFrames(on);
}

void OffscreenTarget::DrawFrame(World& world) {
  if (world.screen.width != size_.width || world.screen.height != size_.height) Build(world.screen);
  if (!renderer_) return;
  world.Render().DrawFrame(*context_);
  context_->Flush();
  drawn_ = true;
}

bool OffscreenTarget::ReadPixels(Texture2D& out) {
  if (!drawn_ || !surface_) return false;
  if (out.Width() != size_.width || out.Height() != size_.height) {
    // A fresh texture restarts its version; keep it ahead of the old one so a
    // renderer that uploaded the old image uploads this one.
    const std::uint64_t old = out.Version();
    out = Texture2D(size_.width, size_.height);
    while (out.Version() <= old) out.MarkDirty();
  }
  if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return false;
  const std::size_t row = static_cast<std::size_t>(size_.width) * 4;
  const auto* src = static_cast<const std::uint8_t*>(surface_->pixels);
  for (int y = 0; y < size_.height; ++y) {
    std::memcpy(out.Pixels().data() + row * y, src + static_cast<std::size_t>(surface_->pitch) * y, row);
  }
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  out.MarkDirty();
  return true;
}

bool OffscreenTarget::SavePng(const std::string& path) {
  Texture2D frame(size_.width, size_.height);
  return ReadPixels(frame) && frame.SavePng(path);
}

void OffscreenTarget::SceneLoaded() {
  if (context_) context_->SceneLoaded();
}

}  // namespace nf
