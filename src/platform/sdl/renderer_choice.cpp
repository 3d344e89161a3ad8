// Renderer choice: SDL's first accelerated renderer, unless it turns out to
// be a CPU rasteriser behind GL.
#include "platform/sdl/renderer_choice.hpp"

#include <cstdlib>
#include <cstring>

namespace nf {
namespace {

// Mesa's CPU drivers, as they name themselves in GL_RENDERER.
constexpr std::string_view kSoftwareGl[] = {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"};
constexpr unsigned kGlRenderer = 0x1F01;

struct ForcedPath {
  std::string_view value;
  DrawPath path;
};

constexpr ForcedPath kForcedPaths[] = {{"canvas", DrawPath::Canvas}, {"geometry", DrawPath::Geometry}};

bool IsSoftware(const SDL_RendererInfo& info) {
  return (info.flags & SDL_RENDERER_SOFTWARE) != 0 || std::string_view(info.name).find("software") != std::string_view::npos;
}

// The renderer's GL context is current once it is made, so the driver can be
// asked who it is.
std::string_view GlRendererName(const SDL_RendererInfo& info) {
  if (std::strncmp(info.name, "opengl", 6) != 0) return {};
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
  return name ? std::string_view(name) : std::string_view();
}

RendererTraits TraitsOf(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return {};
  return {IsSoftware(info), info.name, GlRendererName(info)};
}

std::string_view ForcedByEnvironment() {
  const char* value = std::getenv(kDrawPathVariable);
  return value ? std::string_view(value) : std::string_view();
}

}  // namespace

DrawPath ChooseDrawPath(const RendererTraits& renderer, std::string_view forced) {
  for (const ForcedPath& f : kForcedPaths) {
    if (forced == f.value) return f.path;
  }
  if (renderer.software) return DrawPath::Canvas;
  for (std::string_view part : kSoftwareGl) {
    if (renderer.glRenderer.find(part) != std::string_view::npos) return DrawPath::Canvas;
  }
  return DrawPath::Geometry;
}

const char* DrawPathName(DrawPath path) { return path == DrawPath::Geometry ? "geometry" : "canvas"; }

bool IsSdlSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer, &info) == 0 && IsSoftware(info);
}

WindowRenderer CreateWindowRenderer(SDL_Window* window, bool vsync) {
  const Uint32 sync = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | sync)) {
    const DrawPath path = ChooseDrawPath(TraitsOf(renderer), ForcedByEnvironment());
    if (path == DrawPath::Geometry || IsSdlSoftware(renderer)) return {renderer, path};
    SDL_DestroyRenderer(renderer);
  }
  // Otherwise SDL would show the window's memory through GL again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return {SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE), DrawPath::Canvas};
}

}  // namespace nf
