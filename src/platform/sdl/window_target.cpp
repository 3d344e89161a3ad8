// Which window target a draw path gets: the canvas, or the renderer itself
// drawing batched geometry.
#include "platform/sdl/window_target.hpp"

#include "platform/sdl/canvas_target.hpp"
#include "platform/sdl/renderer_target.hpp"

namespace nf {

std::unique_ptr<WindowTarget> WindowTarget::For(World& world, SDL_Renderer* renderer, DrawPath path) {
  if (path == DrawPath::Canvas) return std::make_unique<CanvasTarget>(world, renderer);
  return std::make_unique<RendererTarget>(world, renderer);
}

}  // namespace nf
