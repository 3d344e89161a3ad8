// Collider shapes and their hand-over to the physics world as they are
// enabled, disabled and destroyed.
#include "platform/collider.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/physics_world.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"

namespace nf {
namespace {

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

}  // namespace

Collider::~Collider() {
  // Scenes end their objects through OnDestroy before freeing them; this is
  // the safety net that keeps a body from pointing at freed memory.
  if (slot_ >= 0) GetWorld().Physics().Release(*this);
}

void Collider::OnEnable() {
  ++enableCount_;
  GetWorld().Physics().Enable(*this);
}

void Collider::OnDisable() { GetWorld().Physics().Disable(*this); }

void Collider::OnDestroy() { GetWorld().Physics().Release(*this); }

Bounds Collider::WorldBounds() const {
  const Transform& t = GetTransform();
  const Vec3 position = t.Position();
  const float angle = t.EulerAngles().z;
  ColliderShape shape;
  ShapeAt(t.LossyScale(), shape);
  if (shape.circle) {
    const Vec2 c = position.xy() + Rotate(shape.center, angle);
    return {c, {2 * shape.radius, 2 * shape.radius}};
  }
  Vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
  for (int i = 0; i < shape.count; ++i) {
    const Vec2 p = position.xy() + Rotate(shape.points[i], angle);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  if (shape.count == 0) return {position.xy(), {}};
  return {(lo + hi) * 0.5f, hi - lo};
}

float CircleCollider::WorldRadius() const {
  const Vec2 s = GetTransform().LossyScale();
  return radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

void CircleCollider::ShapeAt(Vec2 scale, ColliderShape& out) const {
  out.circle = true;
  out.center = {offset.x * scale.x, offset.y * scale.y};
  out.radius = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
  out.count = 0;
}

PolygonCollider::PolygonCollider() : points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}} {}

void PolygonCollider::SetPoints(std::vector<Vec2> points) {
  assert(points.size() <= static_cast<std::size_t>(kMaxPolygonPoints) &&
         "PolygonCollider::SetPoints: at most 8 points; split the outline into several colliders");
  assert(IsUsableOutline(points) &&
         "PolygonCollider::SetPoints: the outline must be convex, with 3 or more points and an area");
  points_ = std::move(points);
  OutlineChanged();
}

void PolygonCollider::ShapeAt(Vec2 scale, ColliderShape& out) const {
  out.circle = false;
  out.radius = 0;
  // A release build keeps going with the first 8 points rather than abort.
  out.count = static_cast<int>(std::min(points_.size(), static_cast<std::size_t>(kMaxPolygonPoints)));
  for (int i = 0; i < out.count; ++i) {
    const Vec2 p = points_[static_cast<std::size_t>(i)] + offset;
    out.points[i] = {p.x * scale.x, p.y * scale.y};
  }
}

bool IsUsableOutline(const std::vector<Vec2>& points) {
  const std::size_t n = points.size();
  if (n < 3 || n > static_cast<std::size_t>(kMaxPolygonPoints)) return false;
  // Convex and simple: every turn goes the same way, and the turns add up to
  // one full circle (a star turns the same way at every corner, but twice round).
  float area = 0, turning = 0;
  int sign = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = points[i], b = points[(i + 1) % n], c = points[(i + 2) % n];
    area += Cross(a, b);
    const Vec2 e1 = b - a, e2 = c - b;
    const float turn = Cross(e1, e2);
    if (e1.Length() < 1e-6f) return false;  // repeated point
    if (std::fabs(turn) > 1e-9f) {
      const int s = turn > 0 ? 1 : -1;
      if (sign != 0 && s != sign) return false;
      sign = s;
    }
    turning += std::atan2(turn, e1.x * e2.x + e1.y * e2.y);
  }
  constexpr float kFullTurn = 6.28318530717958647692f;
  return std::fabs(area) * 0.5f > 1e-6f && std::fabs(std::fabs(turning) - kFullTurn) < 1e-3f;
}

}  // namespace nf
