// Renderer choice: SDL's first accelerated renderer, unless it turns out to
// be a CPU rasteriser behind GL.
#include "platform/sdl/renderer_choice.hpp"

#include <SDL_syswm.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace nf {
namespace {

// Mesa's CPU drivers, as they name themselves in GL_RENDERER.
constexpr std::string_view kSoftwareGl[] = {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"};
constexpr unsigned kGlRenderer = 0x1F01;

// The X extensions through which a client's GL reaches a GPU: Mesa's DRI3
// and DRI2, NVIDIA's own.
constexpr std::string_view kDirectGlExtensions[] = {"DRI3", "DRI2", "NV-GLX"};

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

// Asks the window's X server which extensions it has, through the libX11
// SDL already loaded. False where the window is not on X11 or the question
// cannot be put: then GL is tried as anywhere else.
bool X11ServerLacksDirectGl(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(window, &wm) != SDL_TRUE || wm.subsystem != SDL_SYSWM_X11) return false;
  void* x11 = SDL_LoadObject("libX11.so.6");
  if (x11 == nullptr) return false;
  using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
  const auto query = reinterpret_cast<QueryExtension>(SDL_LoadFunction(x11, "XQueryExtension"));
  bool lacks = false;
  if (query != nullptr) {
    lacks = !OffersDirectGl([&](std::string_view name) {
      int opcode = 0, event = 0, error = 0;
      return query(wm.info.x11.display, std::string(name).c_str(), &opcode, &event, &error) != 0;
    });
  }
  SDL_UnloadObject(x11);
  return lacks;
#else
  (void)window;
  return false;
#endif
}

}  // namespace

bool OffersDirectGl(const std::function<bool(std::string_view)>& hasExtension) {
  for (std::string_view name : kDirectGlExtensions) {
    if (hasExtension(name)) return true;
  }
  return false;
}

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
  const bool cpuGlOnly = ForcedByEnvironment() != "geometry" && X11ServerLacksDirectGl(window);
  SDL_Renderer* renderer = cpuGlOnly ? nullptr : SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | sync);
  if (renderer != nullptr) {
    const DrawPath path = ChooseDrawPath(TraitsOf(renderer), ForcedByEnvironment());
    if (path == DrawPath::Geometry || IsSdlSoftware(renderer)) return {renderer, path};
    SDL_DestroyRenderer(renderer);
  }
  // Otherwise SDL would show the window's memory through GL again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return {SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE), DrawPath::Canvas};
}

}  // namespace nf
