// The Box2D side of trigger physics: one sensor body per collider, contact
// begins gathered during the step and delivered after it, overlap queries.
#include "platform/physics_world.hpp"

#include <box2d/box2d.h>

#include <cassert>
#include <cmath>
#include <cstdint>

#include "platform/collider.hpp"
#include "platform/scene_object.hpp"

namespace nf {
namespace {

// Sensors have no forces or constraints, so the solver has nothing to do; a
// step with no time still finds new pairs and updates every contact, and skips
// integrating and re-synchronising hundreds of bodies that stand still.
constexpr float kStepTime = 0.0f;
constexpr int kVelocityIterations = 1;
constexpr int kPositionIterations = 1;
constexpr std::size_t kBeginReserve = 256;

// What a collider's outline was built from: when any of it changes, the
// fixture's shape is rebuilt in place, so contacts in progress carry on.
struct ShapeKey {
  Vec2 scale;
  Vec2 offset;
  float radius = 0;
  std::uint32_t version = 0;
  bool operator==(const ShapeKey&) const = default;
};

struct Slot {
  Collider* collider = nullptr;  // null while the slot is free
  b2Body* body = nullptr;
  b2Fixture* fixture = nullptr;  // null until the outline has an area
  b2Vec2 position{0, 0};
  float angle = 0;  // degrees, as the transform holds it
  ShapeKey key;
  std::int32_t liveIndex = -1;  // place in the live list, -1 when off
  bool buildable = false;       // Box2D would take the outline without asserting
};

struct Begin {
  Collider* a;
  Collider* b;
  std::uint32_t enableA;
  std::uint32_t enableB;
};

Collider* ColliderOf(b2Fixture* fixture) {
  return reinterpret_cast<Collider*>(fixture->GetUserData().pointer);
}

// Box2D asserts on outlines it cannot hull: fewer than 3 points once points
// closer than half its slop are merged, or no area (a polygon scaled to zero).
bool Buildable(const ColliderShape& shape) {
  if (shape.circle) return shape.radius >= 0;
  constexpr float kWeld = 0.5f * b2_linearSlop;
  int unique = 0;
  for (int i = 0; i < shape.count; ++i) {
    bool seen = false;
    for (int j = 0; j < i && !seen; ++j) seen = (shape.points[i] - shape.points[j]).Length() < kWeld;
    unique += seen ? 0 : 1;
  }
  float area = 0;
  for (int i = 0; i < shape.count; ++i) {
    const Vec2 a = shape.points[i], b = shape.points[(i + 1) % shape.count];
    area += a.x * b.y - a.y * b.x;
  }
  return unique >= 3 && std::fabs(area) * 0.5f > 1e-5f;
}

}  // namespace

struct PhysicsWorld::Impl final : b2ContactListener, b2ContactFilter {
  b2World world{b2Vec2(0, 0)};
  std::vector<Slot> slots;
  std::vector<std::int32_t> freeSlots;
  std::vector<std::int32_t> live;
  std::vector<Begin> begins;
  bool stepping = false;

  Impl() {
    world.SetAllowSleeping(false);
    world.SetContinuousPhysics(false);
    world.SetContactListener(this);
    world.SetContactFilter(this);
    slots.reserve(512);
    freeSlots.reserve(512);
    live.reserve(512);
    begins.reserve(kBeginReserve);
  }

  // The world is locked here: only note who touched, act after the step.
  void BeginContact(b2Contact* contact) override {
    Collider* a = ColliderOf(contact->GetFixtureA());
    Collider* b = ColliderOf(contact->GetFixtureB());
    begins.push_back({a, b, a->enableCount_, b->enableCount_});
  }

  // Two colliders of one object never touch each other.
  bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override {
    return &ColliderOf(fixtureA)->Object() != &ColliderOf(fixtureB)->Object();
  }

  // Still on, and not switched off and on again since the contact began.
  static bool IsLive(const Collider& c, std::uint32_t enableCount) {
    return c.IsActiveAndEnabled() && c.enableCount_ == enableCount;
  }

  std::int32_t NewSlot() {
    if (!freeSlots.empty()) {
      const std::int32_t index = freeSlots.back();
      freeSlots.pop_back();
      return index;
    }
    slots.emplace_back();
    return static_cast<std::int32_t>(slots.size() - 1);
  }

  void CreateBody(Slot& slot) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.allowSleep = false;
    def.gravityScale = 0;
    def.fixedRotation = true;
    def.enabled = false;  // switched on once its shape and place are known
    slot.body = world.CreateBody(&def);
  }

  // Rebuilds the outline in place; a new fixture only the first time.
  void ApplyShape(Slot& slot, const ColliderShape& shape) {
    slot.buildable = Buildable(shape);
    if (!slot.buildable) return;
    if (shape.circle) {
      b2CircleShape circle;
      circle.m_p.Set(shape.center.x, shape.center.y);
      circle.m_radius = shape.radius;
      if (slot.fixture) {
        *static_cast<b2CircleShape*>(slot.fixture->GetShape()) = circle;
        return;
      }
      AddFixture(slot, circle);
      return;
    }
    b2Vec2 points[kMaxPolygonPoints];
    for (int i = 0; i < shape.count; ++i) points[i].Set(shape.points[i].x, shape.points[i].y);
    if (slot.fixture) {
      static_cast<b2PolygonShape*>(slot.fixture->GetShape())->Set(points, shape.count);
      return;
    }
    b2PolygonShape polygon;
    polygon.Set(points, shape.count);
    AddFixture(slot, polygon);
  }

  void AddFixture(Slot& slot, const b2Shape& shape) {
    b2FixtureDef def;
    def.shape = &shape;
    def.isSensor = true;
    def.density = 0;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(slot.collider);
    slot.fixture = slot.body->CreateFixture(&def);
  }

  // Brings one slot in line with its collider's transform and outline.
  void Sync(Slot& slot) {
    const Collider& c = *slot.collider;
    const Transform& t = c.GetTransform();
    const Vec3 p = t.Position();
    const float angle = t.EulerAngles().z;
    const ShapeKey key{t.LossyScale(), c.offset, c.ShapeRadius(), c.outlineVersion_};
    const bool reshaped = !(key == slot.key) || !slot.fixture;
    if (reshaped) {
      slot.key = key;
      ColliderShape shape;
      c.ShapeAt(key.scale, shape);
      ApplyShape(slot, shape);
    }
    const bool on = slot.liveIndex >= 0 && slot.buildable;
    // SetTransform also refreshes the broad-phase box after a reshape.
    if (reshaped || p.x != slot.position.x || p.y != slot.position.y || angle != slot.angle) {
      slot.position.Set(p.x, p.y);
      slot.angle = angle;
      slot.body->SetTransform(slot.position, angle * kDegToRad);
    }
    if (on != slot.body->IsEnabled()) slot.body->SetEnabled(on);
  }
};

PhysicsWorld::PhysicsWorld(World& /*world*/) : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Enable(Collider& collider) {
  Impl& m = *impl_;
  assert(!m.world.IsLocked() && "a collider was switched on inside the physics step");
  if (collider.slot_ < 0) {
    collider.slot_ = m.NewSlot();
    Slot& slot = m.slots[static_cast<std::size_t>(collider.slot_)];
    slot = Slot{};
    slot.collider = &collider;
    m.CreateBody(slot);
  }
  Slot& slot = m.slots[static_cast<std::size_t>(collider.slot_)];
  slot.liveIndex = static_cast<std::int32_t>(m.live.size());
  m.live.push_back(collider.slot_);
  // Switching the body on makes fresh proxies, so whatever it overlaps now
  // begins a new contact at the next step.
  m.Sync(slot);
}

void PhysicsWorld::Disable(Collider& collider) {
  Impl& m = *impl_;
  if (collider.slot_ < 0) return;
  Slot& slot = m.slots[static_cast<std::size_t>(collider.slot_)];
  if (slot.liveIndex < 0) return;
  // Kept, switched off: a pooled object comes back without a new body.
  slot.body->SetEnabled(false);
  const std::int32_t moved = m.live.back();
  m.live[static_cast<std::size_t>(slot.liveIndex)] = moved;
  m.slots[static_cast<std::size_t>(moved)].liveIndex = slot.liveIndex;
  m.live.pop_back();
  slot.liveIndex = -1;
}

void PhysicsWorld::Release(Collider& collider) {
  Impl& m = *impl_;
  if (collider.slot_ < 0) return;
  Disable(collider);
  Slot& slot = m.slots[static_cast<std::size_t>(collider.slot_)];
  m.world.DestroyBody(slot.body);
  slot = Slot{};
  m.freeSlots.push_back(collider.slot_);
  collider.slot_ = -1;
}

void PhysicsWorld::SyncTransforms() {
  Impl& m = *impl_;
  for (const std::int32_t index : m.live) m.Sync(m.slots[static_cast<std::size_t>(index)]);
}

void PhysicsWorld::Step() {
  Impl& m = *impl_;
  assert(!m.stepping && "PhysicsWorld::Step called from a contact handler");
  SyncTransforms();
  m.begins.clear();
  m.world.Step(kStepTime, kVelocityIterations, kPositionIterations);
  // Handlers may switch colliders on and off and query; nothing here steps
  // again, so the list does not grow while it is walked.
  m.stepping = true;
  for (const Begin& begin : m.begins) {
    if (!Impl::IsLive(*begin.a, begin.enableA) || !Impl::IsLive(*begin.b, begin.enableB)) continue;
    begin.a->Object().SendContactBegin(*begin.b);
    if (Impl::IsLive(*begin.b, begin.enableB)) begin.b->Object().SendContactBegin(*begin.a);
  }
  m.stepping = false;
  m.begins.clear();
}

namespace {

class CircleQuery final : public b2QueryCallback {
 public:
  CircleQuery(Vec2 center, float radius, unsigned mask, std::vector<Collider*>* all) : mask_(mask), all_(all) {
    circle_.m_p.Set(center.x, center.y);
    circle_.m_radius = radius;
  }

  b2AABB Box() const {
    b2AABB box;
    box.lowerBound = circle_.m_p - b2Vec2(circle_.m_radius, circle_.m_radius);
    box.upperBound = circle_.m_p + b2Vec2(circle_.m_radius, circle_.m_radius);
    return box;
  }

  bool ReportFixture(b2Fixture* fixture) override {
    Collider* c = ColliderOf(fixture);
    const int layer = c->Object().Layer();
    if (layer < 0 || layer >= 32 || ((mask_ >> layer) & 1u) == 0 || !c->IsActiveAndEnabled()) return true;
    if (!b2TestOverlap(&circle_, 0, fixture->GetShape(), 0, identity_, fixture->GetBody()->GetTransform())) {
      return true;
    }
    found_ = c;
    if (all_) all_->push_back(c);
    return all_ != nullptr;  // the first hit ends a single query
  }

  Collider* Found() const { return found_; }

 private:
  b2CircleShape circle_;
  b2Transform identity_{b2Vec2(0, 0), b2Rot(0)};
  unsigned mask_;
  std::vector<Collider*>* all_;
  Collider* found_ = nullptr;
};

}  // namespace

Collider* PhysicsWorld::OverlapCircle(Vec2 center, float radius, unsigned layerMask) {
  CircleQuery query(center, radius, layerMask, nullptr);
  impl_->world.QueryAABB(&query, query.Box());
  return query.Found();
}

int PhysicsWorld::OverlapCircleAll(Vec2 center, float radius, unsigned layerMask, std::vector<Collider*>& out) {
  out.clear();
  CircleQuery query(center, radius, layerMask, &out);
  impl_->world.QueryAABB(&query, query.Box());
  return static_cast<int>(out.size());
}

int PhysicsWorld::ContactCount() const { return impl_->world.GetContactCount(); }

}  // namespace nf
