// Trigger physics on a broad phase of our own: each step puts every live
// collider's shape, swept over its move since the last step, in a uniform grid
// built afresh, keeps the pairs that met in the frame and those that touch at
// its end (by Box2D's own overlap rule) and hands the ones that began to both
// sides.
#include "platform/physics_world.hpp"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "platform/collider.hpp"
#include "platform/scene_object.hpp"

namespace nf {
namespace {

// Fast bullets leave any cached box every frame, so nothing is kept between
// steps but the touching pairs: a fresh grid costs less than updating a tree.
// A cell of one unit holds a bullet in one or two cells and a ball in a few;
// the busy-field benchmark ran slower with cells of 0.7 or 1.4 units.
constexpr float kInvCellSize = 1.0f;
// A shape over more cells than this (or far off the field) is checked against
// every other shape instead of filling the grid.
constexpr int kMaxCellsPerShape = 64;
constexpr float kMaxCellCoord = 1e8f;
// The grid's buckets are its cells while they number no more than this (or
// four per entry): a play field and then some.
constexpr std::int64_t kDenseCells = 4096;
// Bucket numbers fit in 16 bits, which keeps a grid entry at 32 bytes.
constexpr std::int64_t kMaxBuckets = 1 << 16;
// Box2D's overlap test calls shapes touching up to 10 epsilon apart. Boxes grow
// by far more than that (and than a float's step anywhere within a few
// thousand units of the origin), so the box test never drops a pair that
// touches.
constexpr float kTouchGap = 10.0f * b2_epsilon;
constexpr float kBoxMargin = 1e-3f;

// A collider's id in a pair: its slot and how many times the slot was switched
// on, so a collider back from the pool begins its contacts afresh. Old ids
// meet new ones only across one step; the count may wrap, as no collider is
// switched on 4096 times between two steps.
constexpr int kGenBits = 12;
constexpr std::uint32_t kGenMask = (1u << kGenBits) - 1;
[[maybe_unused]] constexpr std::size_t kMaxSlots = std::size_t{1} << (32 - kGenBits);
constexpr std::size_t kReserve = 512;
// Above every pair key: ends the sorted keys of the last step.
constexpr std::uint64_t kNoKey = ~std::uint64_t{0};

// What a collider's outline was built from: when any of it changes, the shape
// is rebuilt; contacts in progress carry on.
struct ShapeKey {
  Vec2 scale;
  Vec2 offset;
  float radius = 0;
  std::uint32_t version = 0;
  bool operator==(const ShapeKey&) const = default;
};

struct Box {
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool Overlaps(const Box& o) const { return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY; }
};

struct Slot {
  // Read by every sync, so kept together at the front.
  Collider* collider = nullptr;  // null while the slot is free
  std::uint32_t gen = 0;         // survives reuse of the slot
  std::int32_t liveIndex = -1;   // place in the live list, -1 when off
  bool shaped = false;           // `key` says what the shape was built from
  bool buildable = false;        // an outline Box2D takes without asserting
  bool circle = true;
  ShapeKey key;
  b2Vec2 position{0, 0};
  float angle = 0;  // degrees, as the transform holds it
  Box box;          // in the world, margin included
  b2Vec2 center{0, 0};  // circle, in the world
  float radius = 0;     // circle
  b2Vec2 localCenter{0, 0};  // circle, in the object's frame
  b2Transform xf{b2Vec2(0, 0), b2Rot(0)};
  // Where the shape's sweep starts: where the last step saw the collider, or
  // where it was switched on since. Switching on is how the game places an
  // object (a pool take, an object back in play), so a collider never sweeps
  // across the field from where it left; only moves made while it is on do.
  b2Transform sweepFrom{b2Vec2(0, 0), b2Rot(0)};
  b2PolygonShape polygon;  // in the object's frame
};

struct CellRange {
  std::int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  std::int64_t Count() const { return std::int64_t{x1 - x0 + 1} * (y1 - y0 + 1); }
};

// One live collider as the grid sees it, copied out of its slot each sync so
// the pair loop reads one small array.
struct Proxy {
  Box box;  // round the whole sweep
  b2Vec2 center;  // circle
  float radius;   // circle
  // How far the circle's centre, or the polygon's origin, went since the
  // sweep's start.
  b2Vec2 move;
  CellRange cells;  // the cells the box covers
  std::int32_t slot;
  std::uint32_t id;
  const SceneObject* object;
  ContactFilter filter;
  bool circle;
  bool swept;  // moved or turned since the sweep's start
  bool wide;   // kept out of the grid, checked against every shape
};

struct ProxyPair {
  std::int32_t a, b;
};

// A value, not a reference: std::max's would go through memory.
float Max(float a, float b) { return a > b ? a : b; }

struct Begin {
  Collider* a;
  Collider* b;
  std::uint32_t enableA;
  std::uint32_t enableB;
};

std::uint32_t IdOf(std::int32_t slot, std::uint32_t gen) {
  return (static_cast<std::uint32_t>(slot) << kGenBits) | (gen & kGenMask);
}
std::int32_t SlotOf(std::uint32_t id) { return static_cast<std::int32_t>(id >> kGenBits); }

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
  return a < b ? (std::uint64_t{a} << 32) | b : (std::uint64_t{b} << 32) | a;
}

// Box2D's overlap rule for two circles (b2TestOverlap runs GJK down to the
// distance between the centres, then takes off both radii), without GJK.
bool CirclesTouch(b2Vec2 a, float ra, b2Vec2 b, float rb) {
  const float dist = b2Distance(a, b);
  const float radii = ra + rb;
  const bool apart = (dist > radii) & (dist > b2_epsilon);
  return !apart | (dist - radii < kTouchGap);
}

// Whether a circle whose centre ran along [a - run, a] came within `reach`
// of the point b before the run's end (the end is the overlap test's). Exact
// for a straight move; squared and multiplied out, so no root or division.
bool CircleMetOnTheWay(b2Vec2 a, b2Vec2 run, float reach, b2Vec2 b) {
  const b2Vec2 w = b - (a - run);
  const float along = b2Dot(w, run);
  const float length2 = b2Dot(run, run);
  const float w2 = b2Dot(w, w);
  const float reach2 = reach * reach;
  const bool atStart = (length2 > 0) & (along <= 0) & (w2 <= reach2);
  const bool between = (along > 0) & (along < length2) & (w2 * length2 - along * along <= reach2 * length2);
  return atStart | between;
}

Box CircleBox(b2Vec2 c, float r) { return {c.x - r, c.y - r, c.x + r, c.y + r}; }

Box PolygonBox(const b2PolygonShape& polygon, const b2Transform& xf) {
  b2AABB aabb;
  polygon.ComputeAABB(&aabb, xf, 0);
  return {aabb.lowerBound.x - kBoxMargin, aabb.lowerBound.y - kBoxMargin, aabb.upperBound.x + kBoxMargin,
          aabb.upperBound.y + kBoxMargin};
}

Box Union(const Box& a, const Box& b) {
  return {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
}

bool SamePlace(const b2Transform& a, const b2Transform& b) {
  return a.p.x == b.p.x && a.p.y == b.p.y && a.q.s == b.q.s && a.q.c == b.q.c;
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

// The cell holding a coordinate; false when it is too far out (or not a number).
bool CellOf(float v, std::int32_t& cell) {
  const float scaled = v * kInvCellSize;
  if (!(std::fabs(scaled) < kMaxCellCoord)) return false;
  cell = static_cast<std::int32_t>(scaled);
  if (static_cast<float>(cell) > scaled) --cell;
  return true;
}

CellRange CellsOf(const Box& box, bool& ok) {
  CellRange r;
  ok = CellOf(box.minX, r.x0) && CellOf(box.minY, r.y0) && CellOf(box.maxX, r.x1) && CellOf(box.maxY, r.y1);
  return r;
}

// A uniform grid rebuilt whole: each bucket's entries side by side (a counting
// sort). The buckets are the cells themselves while the shapes sit in a
// compact area, as in play; a hash of the cell once something strays far out.
class Grid {
 public:
  void Reserve(std::size_t entries) {
    placed_.reserve(entries + 4);
    entries_.reserve(entries);
    starts_.reserve(entries + 1);
    wide_.reserve(64);
  }

  // Fills each proxy's cells and wide flag.
  void Build(std::vector<Proxy>& proxies) {
    wide_.clear();
    std::int64_t total = 0;
    CellRange bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (std::size_t i = 0; i < proxies.size(); ++i) {
      Proxy& p = proxies[i];
      bool ok = false;
      p.cells = CellsOf(p.box, ok);
      p.wide = !ok || p.cells.Count() > kMaxCellsPerShape;
      if (p.wide) {
        wide_.push_back(static_cast<std::int32_t>(i));
        continue;
      }
      total += p.cells.Count();
      bounds = {std::min(bounds.x0, p.cells.x0), std::min(bounds.y0, p.cells.y0), std::max(bounds.x1, p.cells.x1),
                std::max(bounds.y1, p.cells.y1)};
    }
    ChooseBuckets(bounds, total);
    PlaceEntries(proxies, static_cast<std::size_t>(total));
    // A counting sort by bucket; flat loops, so nothing here is a guess.
    starts_.assign(buckets_ + 1, 0);
    for (const Entry& e : placed_) ++starts_[e.bucket];
    for (std::size_t i = 1; i <= buckets_; ++i) starts_[i] += starts_[i - 1];
    entries_.resize(placed_.size());
    for (const Entry& e : placed_) entries_[--starts_[e.bucket]] = e;
  }

  // Every pair of proxies whose boxes overlap, once: in the cell of the low
  // corner of the boxes' overlap, which both boxes cover. `out` is replaced.
  void FindPairs(const std::vector<Proxy>& proxies, std::vector<ProxyPair>& out) const {
    // Room for every pair a bucket could give, so the loop below writes each
    // candidate and keeps it by a count, without a branch that fresh
    // positions would make a guess every time.
    std::size_t most = 0;
    for (std::size_t b = 0; b < buckets_; ++b) {
      const std::size_t n = starts_[b + 1] - starts_[b];
      most += n * (n - (n > 0 ? 1 : 0)) / 2;
    }
    out.resize(most + 1);
    ProxyPair* found = out.data();
    std::size_t count = 0;
    const Entry* entries = entries_.data();
    for (std::size_t b = 0; b < buckets_; ++b) {
      const std::uint32_t end = starts_[b + 1];
      for (std::uint32_t i = starts_[b]; i + 1 < end; ++i) {
        const Entry e = entries[i];
        for (std::uint32_t j = i + 1; j < end; ++j) {
          const Entry& f = entries[j];
          // The boxes' gap is at most zero on both axes where they overlap.
          const float gap = Max(Max(e.box.minX - f.box.maxX, f.box.minX - e.box.maxX),
                                Max(e.box.minY - f.box.maxY, f.box.minY - e.box.maxY));
          found[count] = {e.proxy, f.proxy};
          count += static_cast<std::size_t>((gap <= 0) & (f.cell == e.cell) & ((e.edges | f.edges) == kCorner));
        }
      }
    }
    out.resize(count);
    for (const std::int32_t w : wide_) {
      const Proxy& p = proxies[static_cast<std::size_t>(w)];
      for (std::size_t i = 0; i < proxies.size(); ++i) {
        const Proxy& q = proxies[i];
        const auto other = static_cast<std::int32_t>(i);
        if (other == w || (q.wide && other < w) || !p.box.Overlaps(q.box)) continue;
        out.push_back({w, other});
      }
    }
  }

  // Every proxy whose box overlaps `box`, once, until `visit` returns false.
  template <typename Visit>
  bool ForEachOverlapping(const std::vector<Proxy>& proxies, const Box& box, Visit&& visit) const {
    bool ok = false;
    const CellRange r = CellsOf(box, ok);
    if (!ok || r.Count() > kMaxCellsPerShape) {
      for (std::size_t i = 0; i < proxies.size(); ++i) {
        if (proxies[i].box.Overlaps(box) && !visit(static_cast<std::int32_t>(i))) return false;
      }
      return true;
    }
    for (std::int32_t y = r.y0; y <= r.y1; ++y) {
      for (std::int32_t x = r.x0; x <= r.x1; ++x) {
        if (!Holds(x, y)) continue;
        const std::uint32_t b = Bucket(x, y);
        const std::uint64_t cell = CellKey(x, y);
        const std::uint8_t edges = (x == r.x0 ? kFirstColumn : 0) | (y == r.y0 ? kFirstRow : 0);
        for (std::uint32_t i = starts_[b]; i < starts_[b + 1]; ++i) {
          const Entry& e = entries_[i];
          if (e.cell != cell || (e.edges | edges) != kCorner || !e.box.Overlaps(box)) continue;
          if (!visit(e.proxy)) return false;
        }
      }
    }
    for (const std::int32_t w : wide_) {
      if (proxies[static_cast<std::size_t>(w)].box.Overlaps(box) && !visit(w)) return false;
    }
    return true;
  }

 private:
  // Where an entry's cell lies in its box: two boxes that overlap in a cell
  // meet there first when, between them, they hold its first column and row.
  static constexpr std::uint8_t kFirstColumn = 1, kFirstRow = 2, kCorner = 3;

  struct Entry {
    Box box;  // the proxy's, kept here so the pair loop reads one array
    std::uint64_t cell;
    std::int32_t proxy;
    std::uint16_t bucket;
    std::uint8_t edges;
  };

  static std::uint64_t CellKey(std::int32_t x, std::int32_t y) {
    return (std::uint64_t{static_cast<std::uint32_t>(y)} << 32) | static_cast<std::uint32_t>(x);
  }

  // One entry per cell of each proxy, in proxy order. A small box (at most
  // two cells each way, as every bullet) writes all four of its possible
  // entries and keeps the ones it covers, rather than run loops whose length
  // changes from one box to the next.
  void PlaceEntries(const std::vector<Proxy>& proxies, std::size_t total) {
    placed_.resize(total + 4);
    Entry* out = placed_.data();
    std::size_t n = 0;
    for (std::size_t i = 0; i < proxies.size(); ++i) {
      const Proxy& p = proxies[i];
      if (p.wide) continue;
      const auto index = static_cast<std::int32_t>(i);
      const CellRange& r = p.cells;
      const std::int32_t dx = r.x1 - r.x0, dy = r.y1 - r.y0;
      if (dx <= 1 && dy <= 1) {
        Set(out[n], p, index, r.x0, r.y0, kCorner);
        n += 1;
        Set(out[n], p, index, r.x0 + dx, r.y0, kFirstRow);
        n += static_cast<std::size_t>(dx);
        Set(out[n], p, index, r.x0, r.y0 + dy, kFirstColumn);
        n += static_cast<std::size_t>(dy);
        Set(out[n], p, index, r.x0 + dx, r.y0 + dy, 0);
        n += static_cast<std::size_t>(dx & dy);
        continue;
      }
      for (std::int32_t y = r.y0; y <= r.y1; ++y) {
        for (std::int32_t x = r.x0; x <= r.x1; ++x) {
          const auto edges = static_cast<std::uint8_t>((x == r.x0 ? kFirstColumn : 0) | (y == r.y0 ? kFirstRow : 0));
          Set(out[n++], p, index, x, y, edges);
        }
      }
    }
    placed_.resize(n);
  }

  void Set(Entry& e, const Proxy& p, std::int32_t index, std::int32_t x, std::int32_t y, std::uint8_t edges) const {
    e.box = p.box;
    e.cell = CellKey(x, y);
    e.proxy = index;
    e.bucket = Bucket(x, y);
    e.edges = edges;
  }

  void ChooseBuckets(const CellRange& bounds, std::int64_t total) {
    const std::int64_t area = total > 0 ? bounds.Count() : 0;
    dense_ = area <= std::min(kMaxBuckets, std::max<std::int64_t>(kDenseCells, 4 * total));
    if (dense_) {
      origin_ = bounds;
      width_ = total > 0 ? bounds.x1 - bounds.x0 + 1 : 0;
      buckets_ = static_cast<std::size_t>(area);
      return;
    }
    buckets_ = 64;
    while (static_cast<std::int64_t>(buckets_) < std::min(kMaxBuckets, 2 * total)) buckets_ *= 2;
  }

  bool Holds(std::int32_t x, std::int32_t y) const {
    return !dense_ || (x >= origin_.x0 && x <= origin_.x1 && y >= origin_.y0 && y <= origin_.y1);
  }

  std::uint32_t Bucket(std::int32_t x, std::int32_t y) const {
    if (dense_) return static_cast<std::uint32_t>((y - origin_.y0) * width_ + (x - origin_.x0));
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u + static_cast<std::uint32_t>(y) * 0xd8163841u;
    h ^= h >> 15;
    return h & static_cast<std::uint32_t>(buckets_ - 1);
  }

  std::vector<Entry> placed_;             // in proxy order
  std::vector<Entry> entries_;            // by bucket
  std::vector<std::uint32_t> starts_{0};  // bucket b holds entries [starts_[b], starts_[b + 1])
  std::vector<std::int32_t> wide_;
  std::size_t buckets_ = 0;
  bool dense_ = true;
  CellRange origin_;
  std::int32_t width_ = 0;
};

// Sorts pair keys by their slots with two counting passes (hi, then lo), into
// `keys` through `scratch`. Within one step every slot has one gen, so this is
// the keys' own order. `counts` is sized to the slots.
void SortBySlots(std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& scratch,
                 std::vector<std::uint32_t>& counts, std::size_t slotCount) {
  scratch.resize(keys.size());
  const auto pass = [&](const std::vector<std::uint64_t>& from, std::vector<std::uint64_t>& to, int shift) {
    counts.assign(slotCount + 1, 0);
    for (const std::uint64_t key : from) ++counts[((key >> shift) & 0xffffffffu) >> kGenBits];
    std::uint32_t sum = 0;
    for (std::uint32_t& c : counts) {
      const std::uint32_t n = c;
      c = sum;
      sum += n;
    }
    for (const std::uint64_t key : from) to[counts[((key >> shift) & 0xffffffffu) >> kGenBits]++] = key;
  };
  pass(keys, scratch, 0);
  pass(scratch, keys, 32);
}

}  // namespace

struct PhysicsWorld::Impl {
  std::vector<Slot> slots;
  std::vector<std::int32_t> freeSlots;
  std::vector<std::int32_t> live;
  // The grid and its proxies stand as the last step or sync left them; ids of
  // colliders switched on since are checked one by one by queries.
  std::vector<Proxy> proxies;
  Grid grid;
  std::vector<std::uint32_t> onSinceGrid;
  // The pairs whose boxes overlap; the keys of those that touch now, and of
  // those that touched at the last step.
  std::vector<ProxyPair> boxPairsFound;
  std::vector<std::uint64_t> touching;
  // The keys of pairs that met during the frame's moves but are apart at its
  // end: they begin a contact without continuing one.
  std::vector<std::uint64_t> passed;
  std::vector<std::uint64_t> met;  // touching and passed, merged in order
  std::vector<std::uint64_t> touchedBefore;  // sorted, with a sentinel
  std::vector<std::uint64_t> sortScratch;
  std::vector<std::uint32_t> slotCounts;
  std::vector<std::uint64_t> beginKeys;
  std::vector<Begin> begins;
  int boxPairs = 0;
  bool stepping = false;

  Impl() {
    slots.reserve(kReserve);
    freeSlots.reserve(kReserve);
    live.reserve(kReserve);
    proxies.reserve(kReserve);
    grid.Reserve(4 * kReserve);
    onSinceGrid.reserve(kReserve);
    boxPairsFound.reserve(4 * kReserve);
    touching.reserve(2 * kReserve);
    passed.reserve(2 * kReserve);
    met.reserve(4 * kReserve);
    touchedBefore.reserve(2 * kReserve);
    touchedBefore.push_back(kNoKey);
    sortScratch.reserve(2 * kReserve);
    slotCounts.reserve(kReserve);
    beginKeys.reserve(kReserve);
    begins.reserve(kReserve);
  }

  // Still on, and not switched off and on again since the contact began.
  static bool IsLive(const Collider& c, std::uint32_t enableCount) {
    return c.IsActiveAndEnabled() && c.enableCount_ == enableCount;
  }

  // The collider an id names, if it is still that collider's current life.
  Collider* LiveCollider(std::uint32_t id) const {
    const Slot& s = slots[static_cast<std::size_t>(SlotOf(id))];
    const bool current = s.liveIndex >= 0 && s.buildable && (s.gen & kGenMask) == (id & kGenMask);
    return current ? s.collider : nullptr;
  }

  std::int32_t NewSlot() {
    if (!freeSlots.empty()) {
      const std::int32_t index = freeSlots.back();
      freeSlots.pop_back();
      // The gen stays; the shape is rebuilt at the first sync.
      slots[static_cast<std::size_t>(index)].shaped = false;
      return index;
    }
    assert(slots.size() < kMaxSlots && "more colliders than pair keys can name");
    slots.emplace_back();
    return static_cast<std::int32_t>(slots.size() - 1);
  }

  void Reshape(Slot& slot, const ColliderShape& shape) {
    slot.buildable = Buildable(shape);
    slot.circle = shape.circle;
    if (!slot.buildable) return;
    if (shape.circle) {
      slot.localCenter.Set(shape.center.x, shape.center.y);
      slot.radius = shape.radius;
      return;
    }
    b2Vec2 points[kMaxPolygonPoints];
    for (int i = 0; i < shape.count; ++i) points[i].Set(shape.points[i].x, shape.points[i].y);
    slot.polygon.Set(points, shape.count);
  }

  // Brings one slot in line with its collider's transform and outline, placed
  // exactly as a Box2D body given the same position and angle would be. When
  // the shape takes part, fills `out` (if given) from the values at hand, not
  // read back from the slot just written.
  bool Sync(std::int32_t index, Proxy* out) {
    Slot& slot = slots[static_cast<std::size_t>(index)];
    const Collider& c = *slot.collider;
    const Transform& t = c.GetTransform();
    const Vec3 p = t.Position();
    const float angle = t.EulerAngles().z;
    const ShapeKey key{t.LossyScale(), c.offset, c.ShapeRadius(), c.outlineVersion_};
    const bool reshaped = !slot.shaped || !(key == slot.key);
    if (reshaped) {
      slot.shaped = true;
      slot.key = key;
      ColliderShape shape;
      c.ShapeAt(key.scale, shape);
      Reshape(slot, shape);
    }
    const bool moved = p.x != slot.position.x || p.y != slot.position.y;
    const bool turned = angle != slot.angle;
    if (reshaped || moved || turned) {
      if (reshaped || turned) slot.xf.q.Set(angle * kDegToRad);
      slot.position.Set(p.x, p.y);
      slot.angle = angle;
      slot.xf.p = slot.position;
      if (!slot.buildable) return false;
      Box box;
      b2Vec2 center = slot.center;
      if (slot.circle) {
        center = b2Mul(slot.xf, slot.localCenter);
        box = CircleBox(center, slot.radius + kBoxMargin);
      } else {
        box = PolygonBox(slot.polygon, slot.xf);
      }
      slot.box = box;
      slot.center = center;
      if (out) Fill(*out, index, slot, box, center);
      return true;
    }
    if (!slot.buildable) return false;
    if (out) Fill(*out, index, slot, slot.box, slot.center);
    return true;
  }

  static void Fill(Proxy& p, std::int32_t index, const Slot& slot, const Box& box, b2Vec2 center) {
    p.swept = !SamePlace(slot.sweepFrom, slot.xf);
    p.box = box;
    p.move = b2Vec2(0, 0);
    if (p.swept) {
      // The current shape at the sweep's start: the box round both ends holds
      // it all along a straight move.
      if (slot.circle) {
        const b2Vec2 from = b2Mul(slot.sweepFrom, slot.localCenter);
        p.move = center - from;
        p.box = Union(box, CircleBox(from, slot.radius + kBoxMargin));
      } else {
        p.move = slot.xf.p - slot.sweepFrom.p;
        p.box = Union(box, PolygonBox(slot.polygon, slot.sweepFrom));
      }
    }
    p.center = center;
    p.radius = slot.radius;
    p.id = IdOf(index, slot.gen);
    p.slot = index;
    p.object = &slot.collider->Object();
    p.filter = slot.collider->contactFilter;
    p.circle = slot.circle;
  }

  void SyncAll() {
    proxies.resize(live.size());
    std::size_t count = 0;
    for (const std::int32_t index : live) {
      if (Sync(index, &proxies[count])) ++count;
    }
    proxies.resize(count);
    grid.Build(proxies);
    onSinceGrid.clear();
  }

  // Box2D's own test wherever a polygon takes part, so its skin stays.
  bool Touch(const Proxy& a, const Proxy& b) const {
    b2CircleShape circles[2];
    b2Transform xfs[2];
    const b2Shape* shapeA = ShapeOf(a, circles[0], xfs[0]);
    const b2Shape* shapeB = ShapeOf(b, circles[1], xfs[1]);
    return b2TestOverlap(shapeA, 0, shapeB, 0, xfs[0], xfs[1]);
  }

  // A circle in the world as it stands, or a polygon with its placement.
  const b2Shape* ShapeOf(const Proxy& p, b2CircleShape& circle, b2Transform& xf) const {
    if (!p.circle) {
      const Slot& s = slots[static_cast<std::size_t>(p.slot)];
      xf = s.xf;
      return &s.polygon;
    }
    circle.m_p = p.center;
    circle.m_radius = p.radius;
    xf.SetIdentity();
    return &circle;
  }

  // Whether shapes that are apart at the frame's end met on the way, where a
  // polygon takes part. Seen from b, a ran along the difference of their
  // moves; the hull of a's outline at both ends of that run is its sweep
  // (exact for a straight move; a turn in the same frame counts a's outline
  // at both angles, b's at its last).
  bool MetOnTheWay(const Proxy& a, const Proxy& b) const {
    b2Vec2 pointsA[2 * kMaxPolygonPoints];
    b2Vec2 pointsB[kMaxPolygonPoints];
    b2DistanceInput input;
    input.proxyA.Set(pointsA, RunHull(a, b.move, pointsA), RadiusOf(a));
    input.proxyB.Set(pointsB, WorldPoints(b, pointsB), RadiusOf(b));
    input.transformA.SetIdentity();
    input.transformB.SetIdentity();
    input.useRadii = true;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    // b2TestOverlap's own rule.
    return output.distance < 10.0f * b2_epsilon;
  }

  float RadiusOf(const Proxy& p) const {
    return p.circle ? p.radius : slots[static_cast<std::size_t>(p.slot)].polygon.m_radius;
  }

  // The shape's points in the world where it is now: a circle's centre, or a
  // polygon's corners.
  int WorldPoints(const Proxy& p, b2Vec2* out) const {
    if (p.circle) {
      out[0] = p.center;
      return 1;
    }
    const Slot& s = slots[static_cast<std::size_t>(p.slot)];
    for (int i = 0; i < s.polygon.m_count; ++i) out[i] = b2Mul(s.xf, s.polygon.m_vertices[i]);
    return s.polygon.m_count;
  }

  // The points now and at the sweep's start carried along by `otherMove`:
  // the run's two ends as the other collider sees them.
  int RunHull(const Proxy& p, b2Vec2 otherMove, b2Vec2* out) const {
    const int count = WorldPoints(p, out);
    if (p.circle) {
      out[1] = p.center - p.move + otherMove;
      return 2;
    }
    const Slot& s = slots[static_cast<std::size_t>(p.slot)];
    for (int i = 0; i < count; ++i) out[count + i] = b2Mul(s.sweepFrom, s.polygon.m_vertices[i]) + otherMove;
    return 2 * count;
  }

  // The pairs that touch at the frame's end, and those that met only on the
  // way.
  void FindTouching() {
    // Boxes first, shapes after, each loop kept free of branches that fresh
    // positions would make a guess every time: results are written always
    // and kept by a count.
    grid.FindPairs(proxies, boxPairsFound);
    touching.resize(boxPairsFound.size() + 1);
    passed.resize(boxPairsFound.size() + 1);
    std::size_t count = 0, passedCount = 0;
    boxPairs = 0;
    for (const ProxyPair& pair : boxPairsFound) {
      const Proxy& a = proxies[static_cast<std::size_t>(pair.a)];
      const Proxy& b = proxies[static_cast<std::size_t>(pair.b)];
      // Two colliders of one object never touch each other, nor two whose
      // filters keep them apart.
      if (a.object == b.object || !a.filter.Meets(b.filter)) continue;
      ++boxPairs;
      bool touch, met;
      if (a.circle & b.circle) {
        // Both tests every time, swept or not: cheaper than a guess.
        touch = CirclesTouch(a.center, a.radius, b.center, b.radius);
        met = touch | CircleMetOnTheWay(a.center, a.move - b.move, a.radius + b.radius + kTouchGap, b.center);
      } else {
        touch = Touch(a, b);
        met = touch || ((a.swept | b.swept) && MetOnTheWay(a, b));
      }
      const std::uint64_t key = PairKey(a.id, b.id);
      touching[count] = key;
      count += touch ? 1 : 0;
      passed[passedCount] = key;
      passedCount += (met && !touch) ? 1 : 0;
    }
    touching.resize(count);
    passed.resize(passedCount);
  }

  // The next sweeps start where this step saw every live collider.
  void EndSweeps() {
    for (const std::int32_t index : live) {
      Slot& s = slots[static_cast<std::size_t>(index)];
      s.sweepFrom = s.xf;
    }
  }

  // The pairs that touch now and did not at the last step, in key order: the
  // oldest slots first, the same every run.
  void CollectBegins() {
    SortBySlots(touching, sortScratch, slotCounts, slots.size());
    // Pairs that passed through each other are few; within one step the
    // keys' own order is their slots' order.
    const std::vector<std::uint64_t>* now = &touching;
    if (!passed.empty()) {
      std::sort(passed.begin(), passed.end());
      met.resize(touching.size() + passed.size());
      std::merge(touching.begin(), touching.end(), passed.begin(), passed.end(), met.begin());
      now = &met;
    }
    const std::vector<std::uint64_t>& keys = *now;
    // A merge with the last step's keys, written and counted without a
    // branch on which side is ahead.
    beginKeys.resize(keys.size() + 1);
    std::size_t count = 0, before = 0;
    for (std::size_t at = 0; at < keys.size();) {
      const std::uint64_t a = keys[at], b = touchedBefore[before];
      beginKeys[count] = a;
      count += a < b ? 1 : 0;
      at += a <= b ? 1 : 0;
      before += b <= a ? 1 : 0;
    }
    beginKeys.resize(count);
    begins.clear();
    for (const std::uint64_t key : beginKeys) {
      Collider* a = slots[static_cast<std::size_t>(SlotOf(static_cast<std::uint32_t>(key >> 32)))].collider;
      Collider* b = slots[static_cast<std::size_t>(SlotOf(static_cast<std::uint32_t>(key)))].collider;
      begins.push_back({a, b, a->enableCount_, b->enableCount_});
    }
    // Only what touches at the frame's end carries on into the next.
    touching.push_back(kNoKey);
    touching.swap(touchedBefore);
  }

  // The query circle against one collider's shape where the grid has it.
  bool QueryTouches(const b2CircleShape& circle, const Slot& s) const {
    if (s.circle) return CirclesTouch(circle.m_p, circle.m_radius, s.center, s.radius);
    const b2Transform identity{b2Vec2(0, 0), b2Rot(0)};
    return b2TestOverlap(&circle, 0, &s.polygon, 0, identity, s.xf);
  }

  // Calls `hit` for each live collider on the mask that the circle touches,
  // until it returns false.
  template <typename Hit>
  void Query(Vec2 center, float radius, unsigned mask, Hit&& hit) const {
    b2CircleShape circle;
    circle.m_p.Set(center.x, center.y);
    circle.m_radius = radius;
    const Box box = CircleBox(circle.m_p, radius);
    auto check = [&](std::uint32_t id) {
      Collider* c = LiveCollider(id);
      if (!c) return true;
      const int layer = c->Object().Layer();
      if (layer < 0 || layer >= 32 || ((mask >> layer) & 1u) == 0 || !c->IsActiveAndEnabled()) return true;
      const Slot& s = slots[static_cast<std::size_t>(SlotOf(id))];
      return !QueryTouches(circle, s) || hit(c);
    };
    const bool more = grid.ForEachOverlapping(
        proxies, box, [&](std::int32_t p) { return check(proxies[static_cast<std::size_t>(p)].id); });
    if (!more) return;
    for (const std::uint32_t id : onSinceGrid) {
      if (LiveCollider(id) && slots[static_cast<std::size_t>(SlotOf(id))].box.Overlaps(box) && !check(id)) return;
    }
  }
};

PhysicsWorld::PhysicsWorld(World& /*world*/) : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Enable(Collider& collider) {
  Impl& m = *impl_;
  if (collider.slot_ < 0) {
    collider.slot_ = m.NewSlot();
    m.slots[static_cast<std::size_t>(collider.slot_)].collider = &collider;
  }
  Slot& slot = m.slots[static_cast<std::size_t>(collider.slot_)];
  ++slot.gen;
  slot.liveIndex = static_cast<std::int32_t>(m.live.size());
  m.live.push_back(collider.slot_);
  // Queries see it where it is now; the next step gives it fresh contacts,
  // and its sweep starts here.
  m.Sync(collider.slot_, nullptr);
  slot.sweepFrom = slot.xf;
  m.onSinceGrid.push_back(IdOf(collider.slot_, slot.gen));
}

void PhysicsWorld::Disable(Collider& collider) {
  Impl& m = *impl_;
  if (collider.slot_ < 0) return;
  Slot& slot = m.slots[static_cast<std::size_t>(collider.slot_)];
  if (slot.liveIndex < 0) return;
  // The slot is kept: a pooled object comes back without a new one.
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
  // A new gen, so that the grid's entry for it names nobody.
  ++slot.gen;
  slot.collider = nullptr;
  m.freeSlots.push_back(collider.slot_);
  collider.slot_ = -1;
}

void PhysicsWorld::SyncTransforms() { impl_->SyncAll(); }

void PhysicsWorld::Step() {
  Impl& m = *impl_;
  assert(!m.stepping && "PhysicsWorld::Step called from a contact handler");
  m.SyncAll();
  m.FindTouching();
  m.EndSweeps();
  m.CollectBegins();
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

Collider* PhysicsWorld::OverlapCircle(Vec2 center, float radius, unsigned layerMask) {
  Collider* found = nullptr;
  impl_->Query(center, radius, layerMask, [&](Collider* c) {
    found = c;
    return false;  // the first hit ends a single query
  });
  return found;
}

int PhysicsWorld::OverlapCircleAll(Vec2 center, float radius, unsigned layerMask, std::vector<Collider*>& out) {
  out.clear();
  impl_->Query(center, radius, layerMask, [&](Collider* c) {
    out.push_back(c);
    return true;
  });
  return static_cast<int>(out.size());
}

int PhysicsWorld::ContactCount() const { return impl_->boxPairs; }

}  // namespace nf
