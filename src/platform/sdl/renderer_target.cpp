// The renderer target: the world drawn straight into the window's back buffer.
#include "platform/sdl/renderer_target.hpp"

#include "platform/draw_context.hpp"
#include "platform/render_system.hpp"
#include "platform/text_cache.hpp"
#include "platform/texture.hpp"

namespace nf {

RendererTarget::RendererTarget(World& world, SDL_Renderer* renderer) : world_(world), renderer_(renderer) {}

RendererTarget::~RendererTarget() = default;

void RendererTarget::SetPlayField(SDL_Rect field, int outputHeight) {
  const float bottom = static_cast<float>(outputHeight - field.y - field.h);
  viewport_ = {static_cast<float>(field.x), bottom, static_cast<float>(field.w), static_cast<float>(field.h)};
  field_ = field;
  if (context_) context_->SetViewport(viewport_);
}

void RendererTarget::DropUploads() {
  context_.reset();
  text_.reset();
}

void RendererTarget::DrawFrame(World& world) {
  // Bars outside the play field stay black; the field is the world's to fill.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  world.Render().DrawFrame(Context());
  Context().Flush();
  drawn_ = true;
}

bool RendererTarget::ReadPixels(Texture2D& out) {
  // After presenting, the back buffer holds nothing defined: draw the state anew.
  if (!drawn_) DrawFrame(world_);
  if (out.Width() != field_.w || out.Height() != field_.h) {
    // A fresh texture restarts its version; keep it ahead so a renderer that
    // uploaded the old image uploads this one.
    const std::uint64_t old = out.Version();
    out = Texture2D(field_.w, field_.h);
    while (out.Version() <= old) out.MarkDirty();
  }
  // SDL reads relative to the current viewport; the field is in whole-output terms.
  SDL_Rect saved;
  SDL_RenderGetViewport(renderer_, &saved);
  SDL_RenderSetViewport(renderer_, nullptr);
  const int rc = SDL_RenderReadPixels(renderer_, &field_, SDL_PIXELFORMAT_RGBA32, out.Pixels().data(), field_.w * 4);
  SDL_RenderSetViewport(renderer_, &saved);
  out.MarkDirty();
  return rc == 0;
}

void RendererTarget::Present() {
  if (drawn_) SDL_RenderPresent(renderer_);
  drawn_ = false;
}

std::size_t RendererTarget::GeometryCalls() const { return context_ ? context_->GeometryCalls() : 0; }

DrawContext& RendererTarget::Context() {
  if (!text_) text_ = std::make_unique<TextCache>(renderer_);
  if (!context_) context_ = std::make_unique<DrawContext>(renderer_, *text_, viewport_);
  return *context_;
}

}  // namespace nf
