// Which SDL renderer a window gets, and how frames reach it: the engine's
// canvas where the renderer rasterises on the CPU, batched geometry where a
// GPU draws.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string_view>

namespace nf {

enum class DrawPath : std::uint8_t { Canvas, Geometry };

// What decides the path, as the renderer describes itself.
struct RendererTraits {
  bool software = false;        // SDL_RENDERER_SOFTWARE, or SDL's "software" renderer
  std::string_view name;        // SDL_RendererInfo::name
  std::string_view glRenderer;  // GL_RENDERER of a GL renderer's driver, else empty
};

// Set to "canvas" or "geometry" to take that path whatever the renderer (for
// tests and benchmarks: Mesa's GL on the CPU then counts as a GPU).
constexpr const char* kDrawPathVariable = "NUMFALL_DRAW_PATH";

// The canvas for SDL's software renderer and for GL that Mesa runs on the
// CPU (llvmpipe draws a few thousand sprites far slower than the canvas);
// geometry otherwise. `forced` is the variable's value, "" when unset; any
// other value chooses by the renderer.
DrawPath ChooseDrawPath(const RendererTraits& renderer, std::string_view forced);

const char* DrawPathName(DrawPath path);

// Whether an X server with these extensions lets a client's GL reach a GPU.
// One without (Xvfb, a VNC desktop) can only give GL that Mesa runs on the
// CPU, the canvas's case anyway: the window then takes SDL's software
// renderer at once, since loading Mesa's driver (LLVM with it) took half of
// the start-up in a window.
bool OffersDirectGl(const std::function<bool(std::string_view)>& hasExtension);

// True for SDL's own software renderer, which draws into the window's memory.
bool IsSdlSoftware(SDL_Renderer* renderer);

struct WindowRenderer {
  SDL_Renderer* renderer = nullptr;  // nullptr when no renderer works
  DrawPath path = DrawPath::Canvas;
};

// A GPU renderer where there is one (not even tried on an X server that
// offers no direct GL, unless geometry is forced). Where the canvas path is chosen, a GL
// renderer is swapped for SDL's own software renderer writing straight into
// the window's memory: showing one frame through llvmpipe costs more than
// the engine's canvas drawing it.
WindowRenderer CreateWindowRenderer(SDL_Window* window, bool vsync);

}  // namespace nf
