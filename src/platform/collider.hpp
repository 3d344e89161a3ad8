// Trigger colliders: the shapes that report contacts and answer overlap
// queries. A circle or a convex polygon, placed by its object's transform.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace nf {

// Box2D's limit on polygon corners; more would abort inside the library.
inline constexpr int kMaxPolygonPoints = 8;

// A collider's outline in its object's frame: offset and scale applied, no
// rotation or position. Filled by the collider for the physics world.
struct ColliderShape {
  bool circle = true;
  Vec2 center;        // circle
  float radius = 0;   // circle
  int count = 0;      // polygon
  Vec2 points[kMaxPolygonPoints];
};

// Which colliders meet: a pair reports contacts only where each side's
// `meets` holds the other's group (Box2D's category and mask bits). By
// default a collider is in the first group and meets every group. Read at
// every step, like the shape.
struct ContactFilter {
  std::uint8_t group = 1;  // one bit
  std::uint8_t meets = 0xff;
  bool Meets(const ContactFilter& other) const { return (meets & other.group) != 0 && (other.meets & group) != 0; }
};

// The base of every collider. A disabled collider, or one on an inactive
// object, takes part in no contact and no query. Contacts are reported to every
// live component of the object through OnContactBegin.
//
// The physics world picks up moves, scale, offset and radius changes at its
// next step (or PhysicsWorld::SyncTransforms); WorldBounds always reads the
// current transform. A move made while the collider is on is swept: the
// shape meets whatever lies on its way. To place an object elsewhere, move it
// while its collider is off and switch it on there, as pools do.
class Collider : public Component {
 public:
  ~Collider() override;

  // Where the shape sits relative to the object's origin, in local units.
  Vec2 offset;
  // Queries ignore it: they ask by layer.
  ContactFilter contactFilter;

  // The axis-aligned box around the shape at the object's current transform.
  Bounds WorldBounds() const;

  // The outline in the object's frame for a given world scale.
  virtual void ShapeAt(Vec2 scale, ColliderShape& out) const = 0;

  // The engine calls that tie the collider to the physics world. A behaviour
  // that needs these calls belongs on its own component.
  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

 protected:
  Collider() = default;
  // Tells the physics world that the outline changed in a way that offset,
  // radius and scale do not show (new polygon points).
  void OutlineChanged() { ++outlineVersion_; }

 private:
  friend class PhysicsWorld;
  virtual float ShapeRadius() const { return 0; }

  std::int32_t slot_ = -1;           // the physics world's record, -1 when none
  std::uint32_t enableCount_ = 0;    // tells a re-enabled collider from its old self
  std::uint32_t outlineVersion_ = 0;
};

class CircleCollider : public Collider {
 public:
  // In local units; the world radius grows with the larger of |scale.x|, |scale.y|.
  float radius = 0.5f;

  float WorldRadius() const;
  void ShapeAt(Vec2 scale, ColliderShape& out) const override;

 private:
  float ShapeRadius() const override { return radius; }
};

class PolygonCollider : public Collider {
 public:
  PolygonCollider();

  // The outline in local units, before offset and scale.
  const std::vector<Vec2>& GetPoints() const { return points_; }
  // A convex outline of 3 to 8 points, in either winding order.
  void SetPoints(std::vector<Vec2> points);
  void ShapeAt(Vec2 scale, ColliderShape& out) const override;

 private:
  std::vector<Vec2> points_;
};

// Whether `points` is an outline the physics world takes as it is: 3 to 8
// points, convex, not crossing itself, with an area.
bool IsUsableOutline(const std::vector<Vec2>& points);

}  // namespace nf
