// The canvas target: the offscreen frame written into the window's memory,
// or copied into a streaming texture and stretched over the play field, bars
// black.
#include "platform/sdl/canvas_target.hpp"

#include "platform/draw_context.hpp"
#include "platform/sdl/renderer_choice.hpp"

namespace nf {

CanvasTarget::CanvasTarget(World& world, SDL_Renderer* renderer)
    : world_(world),
      renderer_(renderer),
      canvas_(world),
      presenter_(SDL_RenderGetWindow(renderer)),
      intoSurface_(SDL_RenderGetWindow(renderer) != nullptr && IsSdlSoftware(renderer)) {
  // A window shows every frame, most of it like the one before.
  canvas_.HoldFrames(true);
}

CanvasTarget::~CanvasTarget() { DropUploads(); }

void CanvasTarget::DropUploads() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
}

void CanvasTarget::DrawFrame(World& world) {
  canvas_.DrawFrame(world);
  // Two frames drawn before one is shown: the changes of the first are not
  // in the second's list.
  ++drawsSinceShown_;
  drawn_ = canvas_.Ok();
}

bool CanvasTarget::ReadPixels(Texture2D& out) {
  if (!drawn_) DrawFrame(world_);
  return canvas_.ReadPixels(out);
}

// The canvas's pixels into the texture, which is made (once per size) to match.
bool CanvasTarget::Upload() {
  const SDL_Surface* pixels = canvas_.Surface();
  if (!pixels) return false;
  int w = 0, h = 0;
  if (texture_ && (SDL_QueryTexture(texture_, nullptr, nullptr, &w, &h) != 0 || w != pixels->w || h != pixels->h)) {
    DropUploads();
  }
  if (!texture_) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, pixels->w, pixels->h);
    if (!texture_) return false;
    // The canvas is opaque: nothing to blend, and the copy is a plain one.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  }
  return SDL_UpdateTexture(texture_, nullptr, pixels->pixels, pixels->pitch) == 0;
}

void CanvasTarget::Present() {
  if (!drawn_) return;
  drawn_ = false;
  const SDL_Surface* frame = canvas_.Surface();
  const DrawContext& ctx = canvas_.Context();
  const bool inPart = drawsSinceShown_ == 1 && !ctx.ChangedWhole();
  drawsSinceShown_ = 0;
  if (intoSurface_ && frame && presenter_.Show(*frame, field_, inPart ? &ctx.Changed() : nullptr)) return;
  PresentTexture();
}

void CanvasTarget::PresentTexture() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (Upload()) SDL_RenderCopy(renderer_, texture_, nullptr, &field_);
  SDL_RenderPresent(renderer_);
}

}  // namespace nf
