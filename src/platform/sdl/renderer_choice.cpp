// Renderer choice: SDL's first accelerated renderer, unless it turns out to
// be a CPU rasteriser behind GL.
#include "platform/sdl/renderer_choice.hpp"

#include <cstring>
#include <string_view>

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

bool IsSoftware(const SDL_RendererInfo& info) {
  return (info.flags & SDL_RENDERER_SOFTWARE) != 0 || Contains(info.name, "software");
}

}  // namespace

bool IsSdlSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer, &info) == 0 && IsSoftware(info);
}

bool RastersOnCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  return IsSoftware(info) || (std::strncmp(info.name, "opengl", 6) == 0 && SoftwareGl());
}

SDL_Renderer* CreateWindowRenderer(SDL_Window* window, bool vsync) {
  const Uint32 sync = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | sync);
  if (renderer != nullptr && !RastersOnCpu(renderer)) return renderer;
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  // Otherwise SDL would show the window's memory through GL again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace nf
