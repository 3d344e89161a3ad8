// The geometry batch: corners turned about the quad's centre on the CPU, the
// same way SDL turns a copy, and one index list shared by every run.
#include "platform/sdl/geometry_batch.hpp"

#include <cmath>

namespace nf {
namespace {

// A busy field's sprites, so that steady play never grows the lists.
constexpr std::size_t kReservedQuads = 4096;
constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;

// Corners in the order top left, top right, bottom right, bottom left.
constexpr int kQuadIndices[] = {0, 1, 2, 0, 2, 3};

}  // namespace

// Makes the index list cover every quad the vertex list can hold.
void GeometryBatch::Grow() {
  const std::size_t quads = vertices_.capacity() / 4;
  indices_.reserve(quads * 6);
  for (std::size_t q = indices_.size() / 6; q < quads; ++q) {
    for (int corner : kQuadIndices) indices_.push_back(static_cast<int>(q * 4) + corner);
  }
}

void GeometryBatch::Add(SDL_Renderer* renderer, SDL_Texture* texture, SDL_BlendMode blend, const GeometryQuad& quad) {
  if (!Empty() && (texture != texture_ || blend != blend_)) Submit(renderer);
  // Made with the first sprite: a canvas's context never holds any.
  if (vertices_.capacity() == 0) {
    vertices_.reserve(kReservedQuads * 4);
    Grow();
  }
  texture_ = texture;
  blend_ = blend;
  const float hw = quad.dst.w * 0.5f, hh = quad.dst.h * 0.5f;
  const float cx = quad.dst.x + hw, cy = quad.dst.y + hh;
  float c = 1, s = 0;
  if (quad.degrees != 0) {
    c = std::cos(quad.degrees * kRadiansPerDegree);
    s = std::sin(quad.degrees * kRadiansPerDegree);
  }
  const SDL_FPoint offsets[] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  const SDL_FPoint uvs[] = {quad.uv0, {quad.uv1.x, quad.uv0.y}, quad.uv1, {quad.uv0.x, quad.uv1.y}};
  for (int i = 0; i < 4; ++i) {
    const SDL_FPoint o = offsets[i];
    vertices_.push_back({{cx + o.x * c - o.y * s, cy + o.x * s + o.y * c}, quad.color, uvs[i]});
  }
  if (indices_.size() < vertices_.size() / 4 * 6) Grow();
}

void GeometryBatch::Submit(SDL_Renderer* renderer) {
  if (Empty()) return;
  SDL_SetTextureBlendMode(texture_, blend_);
  const int count = static_cast<int>(vertices_.size());
  SDL_RenderGeometry(renderer, texture_, vertices_.data(), count, indices_.data(), count / 4 * 6);
  vertices_.clear();
  ++calls_;
}

}  // namespace nf
