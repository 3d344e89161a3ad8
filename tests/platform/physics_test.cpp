// Trigger physics through real scenes: when contacts begin and reach whom,
// switched-off colliders, overlap queries, polygon outlines, scale, and the
// order and exactness of what the broad phase finds.
#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <box2d/box2d.h>

#include "platform/collider.hpp"
#include "platform/layers.hpp"
#include "platform/physics_world.hpp"
#include "platform/scene.hpp"
#include "world_fixture.hpp"

namespace nf {
namespace {

struct Hit {
  std::string receiver;
  std::string otherTag;
  int otherId;
  bool operator==(const Hit&) const = default;
};
using HitLog = std::vector<Hit>;

void PrintTo(const Hit& h, std::ostream* os) { *os << h.receiver << "<-" << h.otherTag << "#" << h.otherId; }

// Something on the other side that a handler looks up through the collider.
class Marker : public Component {
 public:
  explicit Marker(int id_) : id(id_) {}
  int id;
};

// Logs into the test, so that the log outlives an object destroyed mid-frame.
class Recorder : public Component {
 public:
  explicit Recorder(HitLog& log) : log_(log) {}
  void OnContactBegin(Collider& other) override {
    const Marker* marker = other.Object().GetComponent<Marker>();
    log_.push_back({Object().Name(), other.Object().Tag(), marker ? marker->id : -1});
  }

 private:
  HitLog& log_;
};

class Physics : public testing::WorldFixture {
 protected:
  HitLog log;

  // A circle tagged "<name>Tag" with a Marker and a Recorder.
  SceneObject& AddCircle(Scene& s, const std::string& name, Vec2 at, float radius, int id,
                         SceneObject* parent = nullptr) {
    SceneObject& o = s.CreateObject(name, parent);
    o.SetTag(name + "Tag");
    o.transform.SetPosition(at);
    o.AddComponent<CircleCollider>().radius = radius;
    o.AddComponent<Marker>(id);
    o.AddComponent<Recorder>(log);
    return o;
  }

  SceneObject& Obj(const std::string& name) { return *world->ActiveScene().Find(name); }
  void MoveTo(const std::string& name, Vec2 at) { Obj(name).transform.SetPosition(at); }

  HitLog HitsOf(const std::string& receiver) const {
    HitLog out;
    for (const Hit& h : log) {
      if (h.receiver == receiver) out.push_back(h);
    }
    return out;
  }
};

TEST_F(Physics, AContactReachesBothSidesOnceWhenItBeginsAndAgainAfterTheySeparate) {
  // Apart just past touching keeps Box2D's pair alive; far apart drops it.
  for (const float apart : {1.05f, 6.0f}) {
    SCOPED_TRACE(apart);
    log.clear();
    LoadScene([&](Scene& s) {
      AddCircle(s, "A", {0, 0}, 0.5f, 1);
      AddCircle(s, "B", {6, 0}, 0.5f, 2);
    });
    Step();
    EXPECT_TRUE(log.empty());

    MoveTo("B", {0.9f, 0});
    Step();
    EXPECT_EQ(HitsOf("A"), (HitLog{{"A", "BTag", 2}}));
    EXPECT_EQ(HitsOf("B"), (HitLog{{"B", "ATag", 1}}));

    MoveTo("B", {0.7f, 0.1f});  // still overlapping, moved
    Step(3);
    EXPECT_EQ(log.size(), 2u) << "an overlap in progress is not a new contact";

    MoveTo("B", {apart, 0});
    Step();
    EXPECT_EQ(log.size(), 2u);
    MoveTo("B", {0.95f, 0});
    Step();
    EXPECT_EQ(HitsOf("A").size(), 2u);
    EXPECT_EQ(HitsOf("B").size(), 2u);
  }
}

TEST_F(Physics, ObjectsThatOverlapWhenTheSceneLoadsTouchInTheFirstFrame) {
  LoadScene([&](Scene& s) {
    SceneObject& parent = s.CreateObject("parent");
    parent.transform.SetPosition({10, 0, 0});
    AddCircle(s, "A", {10.5f, 0}, 0.3f, 1, &parent);
    AddCircle(s, "B", {10, 0}, 0.3f, 2);
  });
  Step();
  EXPECT_EQ(HitsOf("A"), (HitLog{{"A", "BTag", 2}}));
  EXPECT_EQ(HitsOf("B"), (HitLog{{"B", "ATag", 1}}));
  // Moving the parent carries the child's collider away and back.
  Obj("parent").transform.SetPosition({20, 0, 0});
  Step();
  Obj("parent").transform.SetPosition({10, 0, 0});
  Step();
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(Physics, CollidersOfOneObjectNeverTouchEachOther) {
  LoadScene([&](Scene& s) {
    SceneObject& o = AddCircle(s, "A", {0, 0}, 0.5f, 1);
    o.AddComponent<CircleCollider>().offset = {0.3f, 0};
  });
  Step(2);
  EXPECT_TRUE(log.empty());
}

// Filters decide which pairs report: each side must list the other's group.
// Both sides overlap all along, and queries find each whatever the filters.
TEST_F(Physics, AContactBeginsOnlyWhereEachFilterMeetsTheOthersGroup) {
  struct Case {
    const char* what;
    ContactFilter a, b;
    bool meet;
  };
  const Case cases[] = {
      {"both left as they are", {}, {}, true},
      {"each lists the other", {2, 4}, {4, 2}, true},
      {"each lists several groups", {2, 4 | 8}, {4, 2 | 16}, true},
      {"b leaves a out", {2, 4}, {4, 8}, false},
      {"a leaves b out", {2, 8}, {4, 2}, false},
      {"one group, not listed", {2, 0xff & ~2}, {2, 0xff & ~2}, false},
      {"no groups at all", {2, 0}, {4, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    LoadScene([&](Scene& s) {
      AddCircle(s, "A", {0, 0}, 0.5f, 1).GetComponent<CircleCollider>()->contactFilter = c.a;
      AddCircle(s, "B", {0.4f, 0}, 0.5f, 2).GetComponent<CircleCollider>()->contactFilter = c.b;
    });
    Step();
    EXPECT_EQ(log.size(), c.meet ? 2u : 0u);
    // A filter changed while they overlap counts from the next step.
    Obj("A").GetComponent<CircleCollider>()->contactFilter = {};
    Obj("B").GetComponent<CircleCollider>()->contactFilter = {};
    Step();
    EXPECT_EQ(log.size(), 2u);
    std::vector<Collider*> found;
    EXPECT_EQ(world->Physics().OverlapCircleAll({0.2f, 0}, 0.1f, ~0u, found), 2);
  }
}

// How a collider leaves play, and how it comes back.
struct Switch {
  const char* label;
  std::function<void(SceneObject&, bool on)> set;
};
const Switch kSwitches[] = {
    {"collider disabled", [](SceneObject& o, bool on) { o.GetComponent<CircleCollider>()->SetEnabled(on); }},
    {"object inactive", [](SceneObject& o, bool on) { o.SetActive(on); }},
    {"parent inactive", [](SceneObject& o, bool on) { o.Parent()->SetActive(on); }},
};

TEST_F(Physics, ASwitchedOffColliderTakesPartInNothingAndBeginsAfreshWhenBack) {
  for (const Switch& sw : kSwitches) {
    SCOPED_TRACE(sw.label);
    log.clear();
    LoadScene([&](Scene& s) {
      AddCircle(s, "A", {0, 0}, 0.5f, 1);
      AddCircle(s, "B", {5, 0}, 0.5f, 2, &s.CreateObject("holder"));
    });
    Step();
    sw.set(Obj("B"), false);
    MoveTo("B", {0.2f, 0});
    Step(2);
    // With only the collider off, B's Recorder is live and would log a contact.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(world->Physics().OverlapCircle({0.2f, 0}, 0.1f, ~0u), Obj("A").GetComponent<CircleCollider>());

    sw.set(Obj("B"), true);
    Step(3);
    EXPECT_EQ(HitsOf("A"), (HitLog{{"A", "BTag", 2}}));
    EXPECT_EQ(HitsOf("B"), (HitLog{{"B", "ATag", 1}}));

    // A pooled object sent back into play where it already overlaps.
    sw.set(Obj("B"), false);
    sw.set(Obj("B"), true);
    Step();
    EXPECT_EQ(HitsOf("A").size(), 2u);
    EXPECT_EQ(HitsOf("B").size(), 2u);
  }
}

// Takes a bullet out of play when the contact reaches the chosen side.
enum class Leave { kDeactivate, kDisableCollider, kDestroy };
class Remover : public Component {
 public:
  Remover(Leave how, bool removeSelf) : how_(how), removeSelf_(removeSelf) {}
  void OnContactBegin(Collider& other) override {
    SceneObject& bullet = removeSelf_ ? Object() : other.Object();
    if (!bullet.CompareTag("BulletTag")) return;
    switch (how_) {
      case Leave::kDeactivate: bullet.SetActive(false); break;
      case Leave::kDisableCollider: bullet.GetComponent<CircleCollider>()->SetEnabled(false); break;
      case Leave::kDestroy: bullet.DestroyNow(); break;
    }
  }

 private:
  Leave how_;
  bool removeSelf_;
};

TEST_F(Physics, ABulletRemovedByItsFirstContactHitsNothingElseThatFrame) {
  struct Case {
    const char* label;
    Leave how;
    bool bulletActs;  // else the target it hit removes it, as a pool would
  };
  const Case cases[] = {
      {"bullet deactivates itself", Leave::kDeactivate, true},
      {"bullet switches its collider off", Leave::kDisableCollider, true},
      {"bullet destroys itself", Leave::kDestroy, true},
      {"target deactivates the bullet", Leave::kDeactivate, false},
      {"target destroys the bullet", Leave::kDestroy, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    log.clear();
    LoadScene([&](Scene& s) {
      SceneObject& bullet = AddCircle(s, "Bullet", {0, 5}, 0.1f, 0);
      if (c.bulletActs) bullet.AddComponent<Remover>(c.how, true);
      for (const char* name : {"T1", "T2"}) {
        SceneObject& target = AddCircle(s, name, {name[1] == '1' ? 0.3f : -0.3f, 0}, 0.25f, name[1] - '0');
        if (!c.bulletActs) target.AddComponent<Remover>(c.how, false);
      }
    });
    Step();
    ASSERT_TRUE(log.empty()) << "the targets are apart";
    MoveTo("Bullet", {0, 0});  // both targets begin in the same frame
    Step();
    const HitLog targetHits = [&] {
      HitLog t = HitsOf("T1");
      for (const Hit& h : HitsOf("T2")) t.push_back(h);
      return t;
    }();
    ASSERT_EQ(targetHits.size(), 1u);
    EXPECT_EQ(targetHits[0].otherTag, "BulletTag");
    // A target that removes the bullet may be served first; then the bullet gets none.
    if (c.bulletActs) {
      EXPECT_EQ(HitsOf("Bullet").size(), 1u);
    } else {
      EXPECT_LE(HitsOf("Bullet").size(), 1u);
    }
    Step(2);
    EXPECT_EQ(log.size(), 1u + HitsOf("Bullet").size());
  }
}

// Sends every bullet it meets back round the pool at once, as a pool that
// refires at the same spot would.
class Recycler : public Component {
 public:
  void OnContactBegin(Collider& other) override {
    if (!other.Object().CompareTag("BulletTag")) return;
    other.Object().SetActive(false);
    other.Object().SetActive(true);
  }
};

TEST_F(Physics, ABulletSentRoundThePoolMidFrameLeavesItsOldContactsBehind) {
  LoadScene([&](Scene& s) {
    AddCircle(s, "Bullet", {0, 5}, 0.1f, 0);
    AddCircle(s, "T1", {0.3f, 0}, 0.25f, 1).AddComponent<Recycler>();
    AddCircle(s, "T2", {-0.3f, 0}, 0.25f, 2).AddComponent<Recycler>();
  });
  Step();
  MoveTo("Bullet", {0, 0});
  Step();
  EXPECT_EQ(HitsOf("T1").size() + HitsOf("T2").size(), 1u) << "the second contact belonged to the bullet's old life";
  // Back in play where it overlaps both: fresh contacts with each.
  log.clear();
  Obj("T1").GetComponent<Recycler>()->SetEnabled(false);
  Obj("T2").GetComponent<Recycler>()->SetEnabled(false);
  Step();
  EXPECT_EQ(HitsOf("T1"), (HitLog{{"T1", "BulletTag", 0}}));
  EXPECT_EQ(HitsOf("T2"), (HitLog{{"T2", "BulletTag", 0}}));
  EXPECT_EQ(HitsOf("Bullet").size(), 2u);
}

TEST_F(Physics, GrowingIntoAnOverlapBeginsAContactButReshapingDuringOneDoesNot) {
  LoadScene([&](Scene& s) {
    AddCircle(s, "A", {0, 0}, 0.5f, 1);
    AddCircle(s, "B", {1.5f, 0}, 0.5f, 2);
  });
  Step();
  Obj("A").GetComponent<CircleCollider>()->radius = 1.2f;
  Step();
  EXPECT_EQ(log.size(), 2u);
  Obj("A").GetComponent<CircleCollider>()->radius = 1.3f;
  Obj("A").transform.SetLocalScale({1.1f, 1.1f, 1});
  Step(2);
  EXPECT_EQ(log.size(), 2u);
}

// Queries: a unit square on "Overlap", turned 45 degrees at x = 3, and a circle
// on the default layer whose offset is turned by its object.
class Overlap : public Physics {
 protected:
  const unsigned overlapMask = LayerMask("Overlap");
  const unsigned defaultMask = LayerMask("Default");
  PolygonCollider* square = nullptr;
  PolygonCollider* diamond = nullptr;
  CircleCollider* ring = nullptr;

  void SetUp() override {
    LoadScene([&](Scene& s) {
      SceneObject& a = s.CreateObject("square");
      a.SetLayer(NameToLayer("Overlap"));
      square = &a.AddComponent<PolygonCollider>();
      SceneObject& b = s.CreateObject("diamond");
      b.SetLayer(NameToLayer("Overlap"));
      b.transform.SetPosition({3, 0, 0});
      b.transform.SetEulerAngles({0, 0, 45});
      diamond = &b.AddComponent<PolygonCollider>();
      SceneObject& c = s.CreateObject("ring");
      c.transform.SetPosition({0, -3, 0});
      c.transform.SetEulerAngles({0, 0, 90});
      ring = &c.AddComponent<CircleCollider>();
      ring->radius = 0.25f;
      ring->offset = {1, 0};  // turned up: the circle sits at (0, -2)
    });
    Step();
  }

  Collider* At(Vec2 center, float radius, unsigned mask) { return world->Physics().OverlapCircle(center, radius, mask); }
};

TEST_F(Overlap, QueriesMatchShapesExactlyOnTheAskedLayers) {
  struct Case {
    const char* label;
    Vec2 center;
    float radius;
    bool overlapLayer;  // else the default layer
    const char* expect;  // object name, or null
  };
  const Case cases[] = {
      // Boxes overlap, shapes do not: 0.495 from the corner (the polygon skin is 0.01).
      {"beside the square's corner", {0.85f, 0.85f}, 0.4f, true, nullptr},
      {"over the square's corner", {0.75f, 0.75f}, 0.4f, true, "square"},
      {"inside the square", {0.1f, 0.2f}, 0.01f, true, "square"},
      {"square on another layer", {0.1f, 0.2f}, 0.01f, false, nullptr},
      {"where an unturned square would be", {3.45f, 0.45f}, 0.05f, true, nullptr},
      {"in the diamond's tip", {3.6f, 0}, 0.05f, true, "diamond"},
      {"where the offset circle sits", {0, -2}, 0.01f, false, "ring"},
      {"where an unturned offset would put it", {1, -3}, 0.2f, false, nullptr},
      {"offset circle on another layer", {0, -2}, 0.01f, true, nullptr},
  };
  // The boxes follow the same turns: the offset circle, the square on its point.
  EXPECT_NEAR(ring->WorldBounds().center.x, 0, 1e-6f);
  EXPECT_FLOAT_EQ(ring->WorldBounds().center.y, -2);
  EXPECT_FLOAT_EQ(diamond->WorldBounds().size.x, std::sqrt(2.0f));
  EXPECT_FLOAT_EQ(diamond->WorldBounds().center.x, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Collider* hit = At(c.center, c.radius, c.overlapLayer ? overlapMask : defaultMask);
    if (!c.expect) {
      EXPECT_EQ(hit, nullptr) << hit->Object().Name();
      continue;
    }
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->Object().Name(), c.expect);
  }
}

TEST_F(Overlap, AllHitsOfAWideQueryAndNoneThatAreSwitchedOff) {
  std::vector<Collider*> out{ring};  // emptied first
  auto names = [&] {
    std::vector<std::string> n;
    for (Collider* c : out) n.push_back(c->Object().Name());
    std::sort(n.begin(), n.end());
    return n;
  };
  EXPECT_EQ(world->Physics().OverlapCircleAll({1.5f, 0}, 1.2f, overlapMask | defaultMask, out), 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"diamond", "square"}));
  EXPECT_EQ(world->Physics().OverlapCircleAll({1.5f, -1}, 2.0f, ~0u, out), 3);

  square->SetEnabled(false);
  diamond->Object().SetActive(false);
  EXPECT_EQ(world->Physics().OverlapCircleAll({1.5f, -1}, 2.0f, ~0u, out), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"ring"}));
  EXPECT_EQ(At({0, 0}, 0.2f, overlapMask), nullptr);

  square->SetEnabled(true);
  EXPECT_EQ(At({0, 0}, 0.2f, overlapMask), square);
}

TEST_F(Overlap, ReplacedPolygonPointsAndScaleChangeWhatOverlaps) {
  ASSERT_EQ(square->GetPoints().size(), 4u);
  EXPECT_EQ(At({0.4f, -0.4f}, 0.01f, overlapMask), square);
  EXPECT_EQ(At({0, 0.9f}, 0.01f, overlapMask), nullptr);

  const std::vector<Vec2> triangle{{-1, -0.2f}, {1, -0.2f}, {0, 1}};
  square->SetPoints(triangle);
  EXPECT_EQ(square->GetPoints(), triangle);
  world->Physics().SyncTransforms();
  EXPECT_EQ(At({0.4f, -0.4f}, 0.01f, overlapMask), nullptr);
  EXPECT_EQ(At({0, 0.9f}, 0.01f, overlapMask), square);

  // Scale stretches the points: the tip goes from y = 1 to y = 2.
  square->Object().transform.SetLocalScale({1, 2, 1});
  Step();
  EXPECT_EQ(At({0, 1.7f}, 0.01f, overlapMask), square);
  const Bounds b = square->WorldBounds();
  EXPECT_FLOAT_EQ(b.Min().x, -1);
  EXPECT_FLOAT_EQ(b.Min().y, -0.4f);
  EXPECT_FLOAT_EQ(b.Max().y, 2);

  // The offset moves the outline with it, scaled like the points.
  square->offset = {1, 0.1f};
  Step();
  EXPECT_EQ(At({1, 1.9f}, 0.01f, overlapMask), square);
  EXPECT_EQ(At({0, 1.7f}, 0.01f, overlapMask), nullptr);
  EXPECT_FLOAT_EQ(square->WorldBounds().Max().y, 2.2f);
}

TEST_F(Physics, ScaleGrowsTheRadiusByItsLargerAxis) {
  struct Case {
    const char* label;
    Vec3 scale;
    Vec3 parentScale;
    float worldRadius;
  };
  const Case cases[] = {
      {"unscaled", {1, 1, 1}, {1, 1, 1}, 0.5f},
      {"wider than tall", {3, 0.5f, 1}, {1, 1, 1}, 1.5f},
      {"mirrored", {-1, -2, 1}, {1, 1, 1}, 1.0f},
      {"scaled parent", {1, 1, 1}, {0.5f, 4, 1}, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CircleCollider* circle = nullptr;
    LoadScene([&](Scene& s) {
      SceneObject& parent = s.CreateObject("parent");
      parent.transform.SetLocalScale(c.parentScale);
      SceneObject& o = s.CreateObject("o", &parent);
      o.SetLayer(NameToLayer("Overlap"));
      o.transform.SetLocalScale(c.scale);
      circle = &o.AddComponent<CircleCollider>();
      circle->offset = {0, 1};
    });
    Step();
    EXPECT_FLOAT_EQ(circle->WorldRadius(), c.worldRadius);
    const float centerY = c.scale.y * c.parentScale.y;  // the offset is scaled too
    const Bounds b = circle->WorldBounds();
    EXPECT_FLOAT_EQ(b.center.y, centerY);
    EXPECT_FLOAT_EQ(b.size.x, 2 * c.worldRadius);
    const unsigned mask = LayerMask("Overlap");
    EXPECT_EQ(world->Physics().OverlapCircle({c.worldRadius - 0.05f, centerY}, 0.01f, mask), circle);
    EXPECT_EQ(world->Physics().OverlapCircle({c.worldRadius + 0.05f, centerY}, 0.01f, mask), nullptr);
  }
}

TEST(ColliderOutline, OnlyConvexOutlinesOfThreeToEightPointsAreUsable) {
  struct Case {
    const char* label;
    std::vector<Vec2> points;
    bool usable;
  };
  const Case cases[] = {
      {"triangle", {{0, 0}, {1, 0}, {0, 1}}, true},
      {"square, clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true},
      {"octagon", {{1, 0}, {2, 0}, {3, 1}, {3, 2}, {2, 3}, {1, 3}, {0, 2}, {0, 1}}, true},
      {"nine points", {{1, 0}, {2, 0}, {3, 1}, {3, 2}, {2.5f, 2.8f}, {2, 3}, {1, 3}, {0, 2}, {0, 1}}, false},
      {"arrow head (concave)", {{0, 0}, {1, 0.4f}, {2, 0}, {1, 2}}, false},
      {"pentagram (turns one way, twice round)", {{0, 1}, {0.59f, -0.81f}, {-0.95f, 0.31f}, {0.95f, 0.31f}, {-0.59f, -0.81f}}, false},
      {"all on one line", {{0, 0}, {1, 1}, {2, 2}}, false},
      {"two points", {{0, 0}, {1, 0}}, false},
      {"a point twice", {{0, 0}, {1, 0}, {1, 0}, {0, 1}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUsableOutline(c.points), c.usable) << c.label;
}

using PhysicsDeathTest = Physics;

TEST_F(PhysicsDeathTest, SettingAnUnusableOutlineAssertsWithAReason) {
#ifdef NDEBUG
  GTEST_SKIP() << "asserts are compiled out of this build";
#else
  PolygonCollider* polygon = nullptr;
  LoadScene([&](Scene& s) { polygon = &s.CreateObject("p").AddComponent<PolygonCollider>(); });
  const std::vector<Vec2> nine{{1, 0}, {2, 0}, {3, 1}, {3, 2}, {2.5f, 2.8f}, {2, 3}, {1, 3}, {0, 2}, {0, 1}};
  EXPECT_DEATH(polygon->SetPoints(nine), "at most 8 points");
  EXPECT_DEATH(polygon->SetPoints({{0, 0}, {1, 0.4f}, {2, 0}, {1, 2}}), "convex");
#endif
}

TEST_F(Physics, AnOutlineScaledToNothingTouchesNothingUntilItGrowsBack) {
  LoadScene([&](Scene& s) {
    AddCircle(s, "A", {0, 0}, 0.5f, 1);
    SceneObject& p = s.CreateObject("P");
    p.AddComponent<PolygonCollider>();
    p.AddComponent<Recorder>(log);
    p.transform.SetPosition({5, 0, 0});
  });
  Step();
  Obj("P").transform.SetLocalScale({0, 1, 1});
  MoveTo("P", {0, 0});
  Step(2);
  EXPECT_TRUE(log.empty());
  Obj("P").transform.SetLocalScale({1, 1, 1});
  Step();
  EXPECT_EQ(HitsOf("A"), (HitLog{{"A", "Untagged", -1}}));
}

// A circle (radius above zero) or the unit square turned by `angle` degrees.
struct TestShape {
  float radius;
  float angle = 0;
};

// What Box2D's own overlap test says of two shapes placed like two objects.
bool Box2DSaysTouching(TestShape a, Vec2 atA, TestShape b, Vec2 atB) {
  b2CircleShape circles[2];
  b2PolygonShape squares[2];
  const TestShape shapes[2] = {a, b};
  const b2Shape* placed[2];
  for (int i = 0; i < 2; ++i) {
    circles[i].m_radius = shapes[i].radius;
    squares[i].SetAsBox(0.5f, 0.5f);
    placed[i] = shapes[i].radius > 0 ? static_cast<const b2Shape*>(&circles[i]) : &squares[i];
  }
  const b2Transform xfA(b2Vec2(atA.x, atA.y), b2Rot(a.angle * kDegToRad));
  const b2Transform xfB(b2Vec2(atB.x, atB.y), b2Rot(b.angle * kDegToRad));
  return b2TestOverlap(placed[0], 0, placed[1], 0, xfA, xfB);
}

TEST_F(Physics, ContactsAndQueriesFollowBox2DsOverlapRuleToTheLastMillionth) {
  struct Case {
    const char* label;
    TestShape a;
    Vec2 atA;
    TestShape b;
    Vec2 atB;
    bool touch;
  };
  // The circles' gaps open at a cell line (x = 0): boxes that pick pairs
  // without a margin would drop the pair Box2D still calls touching.
  const Case cases[] = {
      {"circles overlapping", {0.5f}, {-0.5f, 0.3f}, {0.5f}, {0.4999f, 0.3f}, true},
      {"circles meeting at a cell line", {0.5f}, {-0.5f, 0.3f}, {0.5f}, {0.5f, 0.3f}, true},
      {"circles a millionth apart", {0.5f}, {-0.5f, 0.3f}, {0.5f}, {0.500001f, 0.3f}, true},
      {"circles ten millionths apart", {0.5f}, {-0.5f, 0.3f}, {0.5f}, {0.50001f, 0.3f}, false},
      {"circle in a square's skin", {0}, {0, 0}, {0.2f}, {0.705f, 0}, true},
      {"circle past a square's skin", {0}, {0, 0}, {0.2f}, {0.72f, 0}, false},
      {"squares within both skins", {0}, {0, 0}, {0}, {1.015f, 0.2f}, true},
      {"squares past both skins", {0}, {0, 0}, {0}, {1.03f, 0.2f}, false},
      {"a turned square's point into a circle", {0, 45}, {0, 0}, {0.2f}, {0.9f, 0}, true},
      {"a turned square's point short of a circle", {0, 45}, {0, 0}, {0.2f}, {0.93f, 0}, false},
  };
  const unsigned overlapMask = LayerMask("Overlap");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(Box2DSaysTouching(c.a, c.atA, c.b, c.atB), c.touch) << "the case misstates Box2D's rule";
    log.clear();
    auto add = [&](Scene& s, const std::string& name, TestShape shape, Vec2 at) -> SceneObject& {
      SceneObject& o = s.CreateObject(name);
      o.transform.SetPosition(at);
      o.transform.SetEulerAngles({0, 0, shape.angle});
      if (shape.radius > 0) {
        o.AddComponent<CircleCollider>().radius = shape.radius;
      } else {
        o.AddComponent<PolygonCollider>();
      }
      o.AddComponent<Recorder>(log);
      return o;
    };
    LoadScene([&](Scene& s) {
      add(s, "A", c.a, c.atA).SetLayer(NameToLayer("Overlap"));
      add(s, "B", c.b, c.atB + Vec2{20, 0});
    });
    Step();
    MoveTo("B", c.atB);
    Step();
    EXPECT_EQ(HitsOf("A").size(), c.touch ? 1u : 0u);
    EXPECT_EQ(HitsOf("B").size(), c.touch ? 1u : 0u);
    if (c.b.radius > 0) {
      const Collider* hit = world->Physics().OverlapCircle(c.atB, c.b.radius, overlapMask);
      EXPECT_EQ(hit != nullptr, c.touch) << "the query asks what B's own circle touches";
    }
  }
}

TEST_F(Physics, LargeShapesAndShapesFarOutTouchOnceAndAreFoundOnce) {
  // Two big circles share many cells; the huge ones cover more cells than any
  // shape is given and are checked against everything; two sit far out.
  LoadScene([&](Scene& s) {
    AddCircle(s, "Big1", {0, 0}, 3, 1);
    AddCircle(s, "Big2", {2, 1}, 3, 2);
    AddCircle(s, "Huge", {0, 30}, 9, 3);
    AddCircle(s, "HugeToo", {12, 30}, 9, 4);
    AddCircle(s, "Dot", {0, 30}, 0.1f, 5);
    AddCircle(s, "FarA", {5000, 0}, 0.5f, 6);
    AddCircle(s, "FarB", {5000.8f, 0}, 0.5f, 7);
  });
  Step(3);
  auto from = [&](const std::string& receiver) {
    std::vector<int> ids;
    for (const Hit& h : HitsOf(receiver)) ids.push_back(h.otherId);
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  EXPECT_EQ(from("Big1"), (std::vector<int>{2}));
  EXPECT_EQ(from("Big2"), (std::vector<int>{1}));
  EXPECT_EQ(from("Huge"), (std::vector<int>{4, 5}));
  EXPECT_EQ(from("HugeToo"), (std::vector<int>{3}));
  EXPECT_EQ(from("Dot"), (std::vector<int>{3}));
  EXPECT_EQ(from("FarA"), (std::vector<int>{7}));
  EXPECT_EQ(from("FarB"), (std::vector<int>{6}));

  struct Query {
    Vec2 center;
    float radius;
    std::vector<std::string> names;
  };
  const Query queries[] = {
      {{1, 0.5f}, 0.5f, {"Big1", "Big2"}},
      {{0, 30}, 0.05f, {"Dot", "Huge"}},
      {{6, 30}, 0.1f, {"Huge", "HugeToo"}},
      {{5000.4f, 0}, 0.2f, {"FarA", "FarB"}},
      {{2500, 0}, 0.5f, {}},
  };
  std::vector<Collider*> out;
  for (const Query& q : queries) {
    world->Physics().OverlapCircleAll(q.center, q.radius, ~0u, out);
    std::vector<std::string> names;
    for (const Collider* c : out) names.push_back(c->Object().Name());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, q.names) << "at " << q.center.x << ", " << q.center.y;
  }
}

TEST_F(Physics, QueriesBetweenStepsSeeCollidersWhereTheyCameOnAndNoneThatLeft) {
  LoadScene([&](Scene& s) {
    AddCircle(s, "A", {0, 0}, 0.5f, 1);
    AddCircle(s, "B", {3, 0}, 0.5f, 2).SetActive(false);
  });
  Step();
  auto at = [&](Vec2 center) {
    std::vector<Collider*> out;
    world->Physics().OverlapCircleAll(center, 0.1f, ~0u, out);
    std::vector<std::string> names;
    for (const Collider* c : out) names.push_back(c->Object().Name());
    return names;
  };
  using Names = std::vector<std::string>;

  Obj("B").SetActive(true);
  EXPECT_EQ(at({3, 0}), Names{"B"}) << "switched on since the step, where it came on";
  MoveTo("B", {6, 0});
  EXPECT_EQ(at({3, 0}), Names{"B"}) << "a move shows at the next sync";
  EXPECT_EQ(at({6, 0}), Names{});
  world->Physics().SyncTransforms();
  EXPECT_EQ(at({3, 0}), Names{});
  EXPECT_EQ(at({6, 0}), Names{"B"});

  // Round the pool between two syncs, where it was and then elsewhere:
  // found where it came back, once.
  Obj("B").SetActive(false);
  Obj("B").SetActive(true);
  EXPECT_EQ(at({6, 0}), Names{"B"});
  Obj("B").SetActive(false);
  MoveTo("B", {9, 0});
  Obj("B").SetActive(true);
  EXPECT_EQ(at({6, 0}), Names{});
  EXPECT_EQ(at({9, 0}), Names{"B"});

  // Destroyed, and its place taken by a collider made elsewhere.
  Obj("A").DestroyNow();
  EXPECT_EQ(at({0, 0}), Names{});
  SceneObject& c = world->ActiveScene().CreateObject("C");
  c.transform.SetPosition({12, 0});
  c.AddComponent<CircleCollider>();
  EXPECT_EQ(at({0, 0}), Names{});
  EXPECT_EQ(at({12, 0}), Names{"C"});
  Step();
  EXPECT_EQ(at({0, 0}), Names{});
  EXPECT_EQ(at({12, 0}), Names{"C"});
}

// Moves its object at a steady velocity, given per 1/60 s, scaled by the
// frame's own time as the game's fliers are.
class Flier : public Component {
 public:
  explicit Flier(Vec2 perSixtieth) : velocity_(perSixtieth * 60.0f) {}
  void OnFrame() override {
    const Vec3 p = GetTransform().Position();
    const float dt = GetWorld().time.Delta();
    GetTransform().SetPosition({p.x + velocity_.x * dt, p.y + velocity_.y * dt, 0});
  }

 private:
  Vec2 velocity_;
};

// A small ball (the smallest a shrunk ball gets) and a bullet that flies up
// through or past it, both moving; run for long enough to leave it behind.
class Swept : public Physics {
 protected:
  static constexpr float kBallRadius = 0.32f;
  static constexpr float kBulletRadius = 0.12f;
  static constexpr float kReach = kBallRadius + kBulletRadius;

  struct Flight {
    Vec2 bulletFrom;
    Vec2 bulletVelocity;  // per 1/60 s
    Vec2 ballVelocity;    // per 1/60 s
    float frameTime;
  };

  // Contact begins as the ball saw them.
  int BeginsSeenByBall(const Flight& f) {
    log.clear();
    LoadScene([&](Scene& s) {
      AddCircle(s, "Ball", {0, 0}, kBallRadius, 1).AddComponent<Flier>(f.ballVelocity);
      AddCircle(s, "Bullet", f.bulletFrom, kBulletRadius, 2).AddComponent<Flier>(f.bulletVelocity);
    });
    // Past the ball and well beyond, or a while for two that keep their gap.
    const float flight = std::max(0.1f, (f.bulletVelocity - f.ballVelocity).Length() * 60.0f * f.frameTime);
    const int frames = 2 + static_cast<int>(std::ceil((std::fabs(f.bulletFrom.y) + 4.0f) / flight));
    for (int i = 0; i < frames; ++i) world->RunFrame(input, f.frameTime);
    EXPECT_EQ(HitsOf("Bullet").size(), HitsOf("Ball").size()) << "both sides hear of a contact";
    return static_cast<int>(HitsOf("Ball").size());
  }
};

TEST_F(Swept, AFastBulletMeetsASmallBallOnceAtAnySpeedAndFrameTime) {
  // Each start lands the frames' ends at a different point along the flight,
  // so some of them step clean over the ball.
  constexpr int kPhases = 9;
  for (const float frameTime : {1.0f / 60.0f, 1.0f / 10.0f}) {
    for (const float speed : {0.68f, 1.33f, 3.0f, 20.0f}) {
      for (int phase = 0; phase < kPhases; ++phase) {
        SCOPED_TRACE(::testing::Message() << "speed " << speed << " frame " << frameTime << " phase " << phase);
        const float step = speed * 60.0f * frameTime;
        const float from = -3.0f - step * static_cast<float>(phase) / kPhases;
        // The ball falls towards the bullet as it does in play.
        EXPECT_EQ(BeginsSeenByBall({{0.05f, from}, {0, speed}, {0, -0.05f}, frameTime}), 1);
      }
    }
  }
}

TEST_F(Swept, ABulletPassingBesideTheBallMeetsItOnlyIfItsPathComesWithinReach) {
  const struct {
    const char* label;
    float side;  // how far beside the ball's centre the bullet flies
    int begins;
  } cases[] = {
      {"grazing the edge", kReach - 0.01f, 1},
      {"just past the edge", kReach + 0.01f, 0},
      {"just past on the other side", -kReach - 0.01f, 0},
  };
  for (const auto& c : cases) {
    for (const float frameTime : {1.0f / 60.0f, 1.0f / 10.0f}) {
      for (const float speed : {1.33f, 20.0f}) {
        SCOPED_TRACE(::testing::Message() << c.label << ", speed " << speed << " frame " << frameTime);
        // The frames' ends land half a step either side of level with the
        // ball, where a graze is out of reach: only the path can meet it.
        EXPECT_EQ(BeginsSeenByBall({{c.side, -4.5f * speed * 60.0f * frameTime}, {0, speed}, {}, frameTime}), c.begins);
      }
    }
  }
}

TEST_F(Swept, TwoCollidersFlyingTogetherNeverMeetThoughEachCrossesWhereTheOtherWas) {
  // The bullet's path runs through where the ball was a frame before; their
  // gap never closes.
  EXPECT_EQ(BeginsSeenByBall({{0, -1}, {0, 3}, {0, 3}, 1.0f / 60.0f}), 0);
  // The ball overtakes the bullet from behind, slowly in each frame's own
  // terms but far faster than the bullet.
  EXPECT_EQ(BeginsSeenByBall({{0, 3}, {0, 0.1f}, {0, 20}, 1.0f / 60.0f}), 1);
}

TEST_F(Swept, AColliderPutBackInPlayDoesNotSweepFromWhereItLeft) {
  LoadScene([&](Scene& s) {
    AddCircle(s, "Ball", {0, 0}, kBallRadius, 1);
    AddCircle(s, "Bullet", {0, -5}, kBulletRadius, 2);
  });
  Step();
  // Taken back to the pool below the ball and fired again above it.
  Obj("Bullet").SetActive(false);
  MoveTo("Bullet", {0, 5});
  Obj("Bullet").SetActive(true);
  Step();
  // Its collider switched off above, the object moved back below while it
  // is off, the collider switched on again.
  CircleCollider& collider = *Obj("Bullet").GetComponent<CircleCollider>();
  collider.SetEnabled(false);
  Step();
  MoveTo("Bullet", {0.05f, -5});
  collider.SetEnabled(true);
  Step(2);
  EXPECT_TRUE(log.empty());
  // A move after it came back is a flight like any other, as a fired
  // bullet takes its first step at once.
  Obj("Bullet").SetActive(false);
  MoveTo("Bullet", {0, -5});
  Obj("Bullet").SetActive(true);
  MoveTo("Bullet", {0, 5});
  Step();
  EXPECT_EQ(HitsOf("Ball"), (HitLog{{"Ball", "BulletTag", 2}}));
}

TEST_F(Swept, FastShapesMeetPolygonsOnTheirWayAndMissThemBesideTheSkin) {
  // A wide box stands for the ship, a tall thin one for a laser; the laser
  // case flies the polygon itself.
  const struct {
    const char* label;
    bool flyingPolygon;
    Vec2 box;        // half extents
    float side;      // x of the flight
    int begins;
  } cases[] = {
      {"bullet through the ship", false, {0.5f, 0.3f}, 0.2f, 1},
      {"bullet past the ship's corner", false, {0.5f, 0.3f}, 0.5f + kBulletRadius + 0.02f, 0},
      {"bullet over the ship's corner", false, {0.5f, 0.3f}, 0.5f + kBulletRadius - 0.02f, 1},
      {"laser through a small ball", true, {0.1f, 0.6f}, 0.3f, 1},
      {"laser past a small ball", true, {0.1f, 0.6f}, 0.1f + kBallRadius + 0.02f, 0},
  };
  for (const auto& c : cases) {
    for (const float frameTime : {1.0f / 60.0f, 1.0f / 10.0f}) {
      SCOPED_TRACE(::testing::Message() << c.label << ", frame " << frameTime);
      log.clear();
      // The flier starts below at x = side, the other stands at the origin.
      const Vec2 start{c.side, -5.03f};
      LoadScene([&](Scene& s) {
        SceneObject& box = s.CreateObject("Box");
        box.transform.SetPosition(c.flyingPolygon ? start : Vec2{});
        box.AddComponent<PolygonCollider>().SetPoints(
            {{-c.box.x, -c.box.y}, {c.box.x, -c.box.y}, {c.box.x, c.box.y}, {-c.box.x, c.box.y}});
        box.AddComponent<Recorder>(log);
        const float circleRadius = c.flyingPolygon ? kBallRadius : kBulletRadius;
        SceneObject& circle = AddCircle(s, "Circle", c.flyingPolygon ? Vec2{} : start, circleRadius, 1);
        (c.flyingPolygon ? box : circle).AddComponent<Flier>(Vec2{0, 1.37f});
      });
      for (int i = 0; i < 12; ++i) world->RunFrame(input, frameTime);
      EXPECT_EQ(static_cast<int>(HitsOf("Box").size()), c.begins);
      EXPECT_EQ(static_cast<int>(HitsOf("Circle").size()), c.begins);
    }
  }
}

TEST_F(Physics, ContactsBeginningTogetherComeInOneOrderOnEveryRun) {
  // Circles created in an order that their places do not follow, brought
  // together in one frame from far apart.
  auto run = [&] {
    world = std::make_unique<World>(7);
    log.clear();
    std::vector<Vec2> places;
    LoadScene([&](Scene& s) {
      for (int i = 0; i < 24; ++i) {
        places.push_back({world->random.Range(-2.0f, 2.0f), world->random.Range(-2.0f, 2.0f)});
        const Vec2 start = places.back() + Vec2{0, 10.0f * static_cast<float>(i + 1)};
        AddCircle(s, std::string("c") + static_cast<char>('a' + i), start, world->random.Range(0.3f, 0.8f), i);
      }
    });
    Step();
    EXPECT_TRUE(log.empty());
    for (int i = 0; i < 24; ++i) {
      MoveTo(std::string("c") + static_cast<char>('a' + i), places[static_cast<std::size_t>(i)]);
    }
    Step();
    return log;
  };
  const HitLog first = run();
  ASSERT_GT(first.size(), 20u);
  EXPECT_EQ(run(), first);
  // Both sides of a contact in turn, the older collider first, and the
  // contacts in the order of their older, then newer, collider.
  ASSERT_EQ(first.size() % 2, 0u);
  std::vector<std::pair<int, int>> pairs;
  for (std::size_t k = 0; k < first.size(); k += 2) {
    const int older = first[k].receiver[1] - 'a';
    EXPECT_EQ(first[k + 1].receiver[1] - 'a', first[k].otherId);
    EXPECT_EQ(first[k + 1].otherId, older);
    EXPECT_LT(older, first[k].otherId);
    pairs.push_back({older, first[k].otherId});
  }
  EXPECT_TRUE(std::is_sorted(pairs.begin(), pairs.end()));
}

}  // namespace
}  // namespace nf
