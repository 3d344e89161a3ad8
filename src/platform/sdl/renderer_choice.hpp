// Which SDL renderer a window gets, and whether it rasterises on the CPU.
#pragma once
#include <SDL.h>

namespace nf {

// True for SDL's software renderer and for GL that Mesa runs on the CPU.
bool RastersOnCpu(SDL_Renderer* renderer);

// True for SDL's own software renderer, which draws into the window's memory.
bool IsSdlSoftware(SDL_Renderer* renderer);

// A GPU renderer where there is one. GL on the CPU is swapped for SDL's own
// software renderer, writing straight into the window's memory: showing one
// frame through llvmpipe costs more than the engine's canvas drawing it.
// nullptr when no renderer works.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window, bool vsync);

}  // namespace nf
