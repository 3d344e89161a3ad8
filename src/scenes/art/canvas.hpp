// Drawing on a sprite in world units: the origin at the sprite's centre, y up,
// so every piece of art is laid out in the units the play field uses.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/sprite.hpp"
#include "platform/sprite_painter.hpp"

namespace nf::art {

class Canvas {
 public:
  // A sprite of `worldSize` units at `pixelsPerUnit`, transparent to start.
  Canvas(std::string name, Vec2 worldSize, float pixelsPerUnit)
      : ppu_(pixelsPerUnit),
        sprite_(Sprite::Make(std::move(name), Pixels(worldSize.x, pixelsPerUnit), Pixels(worldSize.y, pixelsPerUnit),
                             worldSize)) {}

  Sprite& Target() { return *sprite_; }
  float PixelsPerUnit() const { return ppu_; }

  Vec2 Px(Vec2 w) const {
    const Sprite& s = *sprite_;
    return {(w.x / s.worldSize.x + 0.5f) * s.width, (0.5f - w.y / s.worldSize.y) * s.height};
  }
  float Len(float w) const { return w * ppu_; }

  paint::Paint Vertical(Color top, Color bottom, float topY, float bottomY) const {
    return paint::Paint::Vertical(top, bottom, Px({0, topY}).y, Px({0, bottomY}).y);
  }
  paint::Paint Radial(Color inner, Color outer, Vec2 center, float radius) const {
    return paint::Paint::Radial(inner, outer, Px(center), Len(radius));
  }

  void Circle(Vec2 c, float r, const paint::Paint& p) { paint::FillCircle(*sprite_, Px(c), Len(r), p); }
  void Glow(Vec2 c, float r, Color color) { paint::GlowDot(*sprite_, Px(c), Len(r), color); }
  void Shadow(Vec2 c, Vec2 radii, float softness, Color color) {
    paint::SoftShadow(*sprite_, Px(c), {Len(radii.x), Len(radii.y)}, softness, color);
  }
  void Capsule(Vec2 a, Vec2 b, float r, const paint::Paint& p) {
    paint::FillCapsule(*sprite_, Px(a), Px(b), Len(r), p);
  }
  void Ring(Vec2 c, float r, float thickness, const paint::Paint& p) {
    paint::StrokeRing(*sprite_, Px(c), Len(r), Len(thickness), p);
  }
  void RoundedRect(Vec2 c, Vec2 size, float corner, const paint::Paint& p) {
    const Vec2 tl = Px({c.x - size.x * 0.5f, c.y + size.y * 0.5f});
    paint::FillRoundedRect(*sprite_, {tl.x, tl.y, Len(size.x), Len(size.y)}, Len(corner), p);
  }
  // Tips at `outer`, notches at `inner`; the first tip points up, turned clockwise.
  void Star(Vec2 c, float outer, float inner, int points, float degrees, const paint::Paint& p) {
    paint::FillStar(*sprite_, Px(c), Len(outer), Len(inner), points, degrees, p);
  }
  // Light that falls off smoothly with the distance from the segment a-b,
  // to nothing at `radius`: the halo of a beam or a bullet.
  void GlowCapsule(Vec2 a, Vec2 b, float radius, Color color) {
    Sprite& s = *sprite_;
    const Vec2 pa = Px(a), pb = Px(b), ab = pb - pa;
    const float r = Len(radius), len2 = ab.x * ab.x + ab.y * ab.y;
    const int x0 = std::max(0, static_cast<int>(std::min(pa.x, pb.x) - r)),
              x1 = std::min(s.width, static_cast<int>(std::max(pa.x, pb.x) + r) + 1);
    const int y0 = std::max(0, static_cast<int>(std::min(pa.y, pb.y) - r)),
              y1 = std::min(s.height, static_cast<int>(std::max(pa.y, pb.y) + r) + 1);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const Vec2 p{x + 0.5f, y + 0.5f}, ap = p - pa;
        const float h = len2 > 0 ? Clamp01((ap.x * ab.x + ap.y * ab.y) / len2) : 0;
        const float t = Clamp01(1 - (ap - ab * h).Length() / r);
        paint::BlendOver(s, x, y, color, color.a * t * t * (3 - 2 * t));
      }
    }
  }

  template <std::size_t N>
  void Polygon(const std::array<Vec2, N>& points, const paint::Paint& p) {
    std::array<Vec2, N> px;
    for (std::size_t i = 0; i < N; ++i) px[i] = Px(points[i]);
    paint::FillPolygon(*sprite_, std::span<const Vec2>(px), p);
  }

  // Finishes the image: filtered scaling must not pull in a dark fringe.
  SpritePtr Done(Vec2 pivot = {0.5f, 0.5f}, bool additive = false) {
    paint::BleedEdges(*sprite_);
    sprite_->pivot = pivot;
    sprite_->additive = additive;
    return std::move(sprite_);
  }

 private:
  static int Pixels(float units, float ppu) { return static_cast<int>(units * ppu + 0.5f); }

  float ppu_;
  std::shared_ptr<Sprite> sprite_;
};

}  // namespace nf::art
