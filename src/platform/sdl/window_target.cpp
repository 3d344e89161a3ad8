// Which window target a renderer gets: the canvas where the renderer
// rasterises on the CPU, the renderer itself where a GPU draws.
#include "platform/sdl/window_target.hpp"

#include <cstring>
#include <string_view>

#include "platform/sdl/canvas_target.hpp"
#include "platform/sdl/renderer_target.hpp"

namespace nf {
namespace {

// Mesa's CPU drivers, as they name themselves in GL_RENDERER.
constexpr std::string_view kSoftwareGl[] = {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"};
constexpr unsigned kGlRenderer = 0x1F01;

bool Contains(const char* text, std::string_view part) {
  return text != nullptr && std::string_view(text).find(part) != std::string_view::npos;
}

// The renderer's GL context is current once it is made, so the driver can be
// asked who it is.
bool SoftwareGl() {
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  const char* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  for (std::string_view part : kSoftwareGl) {
    if (Contains(name, part)) return true;
  }
  return false;
}

bool RastersOnCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0 || Contains(info.name, "software")) return true;
  return std::strncmp(info.name, "opengl", 6) == 0 && SoftwareGl();
}

}  // namespace

std::unique_ptr<WindowTarget> WindowTarget::For(World& world, SDL_Renderer* renderer) {
  if (RastersOnCpu(renderer)) return std::make_unique<CanvasTarget>(world, renderer);
  return std::make_unique<RendererTarget>(world, renderer);
}

}  // namespace nf
