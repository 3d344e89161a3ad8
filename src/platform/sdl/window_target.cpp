// Which window target a renderer gets: the canvas where the renderer
// rasterises on the CPU, the renderer itself where a GPU draws.
#include "platform/sdl/window_target.hpp"

#include "platform/sdl/canvas_target.hpp"
#include "platform/sdl/renderer_choice.hpp"
#include "platform/sdl/renderer_target.hpp"

namespace nf {

std::unique_ptr<WindowTarget> WindowTarget::For(World& world, SDL_Renderer* renderer) {
  if (RastersOnCpu(renderer)) return std::make_unique<CanvasTarget>(world, renderer);
  return std::make_unique<RendererTarget>(world, renderer);
}

}  // namespace nf
