// Sprites for a GPU renderer, held as textured quads and handed to SDL in one
// SDL_RenderGeometry call per run of one texture and one blend mode: a frame
// of two thousand sprites is a few dozen calls instead of two thousand.
#pragma once
#include <SDL.h>

#include <cstddef>
#include <vector>

namespace nf {

// One sprite's quad in the renderer's output, y down.
struct GeometryQuad {
  SDL_FRect dst;
  SDL_FPoint uv0{0, 0}, uv1{1, 1};  // texture corners at dst's top left and bottom right
  SDL_Color color{255, 255, 255, 255};
  float degrees = 0;  // clockwise about dst's centre, as SDL_RenderCopyEx turns
};

class GeometryBatch {
 public:
  // Adds the quad; a different texture or blend mode first puts down the run
  // held so far, so drawing order is kept.
  void Add(SDL_Renderer* renderer, SDL_Texture* texture, SDL_BlendMode blend, const GeometryQuad& quad);
  // Puts down the run held so far. Call before anything else draws, before a
  // texture of the run is destroyed, and before the frame is read or shown.
  void Submit(SDL_Renderer* renderer);
  bool Empty() const { return vertices_.empty(); }
  // SDL_RenderGeometry calls so far, for tests and stats.
  std::size_t Calls() const { return calls_; }

 private:
  void Grow();

  std::vector<SDL_Vertex> vertices_;  // four per quad; capacity kept across frames
  std::vector<int> indices_;          // two triangles per quad, for as many quads as ever held
  SDL_Texture* texture_ = nullptr;
  SDL_BlendMode blend_ = SDL_BLENDMODE_BLEND;
  std::size_t calls_ = 0;
};

}  // namespace nf
