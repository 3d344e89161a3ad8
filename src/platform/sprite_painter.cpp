// Shapes as signed distances (negative inside): a pixel's coverage is its
// centre's distance to the edge, clamped, which anti-aliases every edge.
#include "platform/sprite_painter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace nf::paint {

std::uint8_t ToByte(float unit);
float PolygonDistance(std::span<const Vec2> v, Vec2 p);
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b);

namespace {

// Far above the rounding of pixel coordinates, far below a pixel.
constexpr float kCoreMargin = 1.0f / 64;

float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float SmoothStep(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
// Half a pixel either side of the edge is partly covered.
float EdgeCoverage(float distance) { return Clamp01(0.5f - distance); }

// Pixels [x0, x1) of row y, every one fully covered: each gets its colour at
// the colour's own alpha, exactly as the pixel-by-pixel walk would give it,
// but an opaque colour that is the same along the row is written as it stands.
template <typename ColorFn>
void CoverCore(Sprite& s, int y, int x0, int x1, ColorFn& color, bool rowConstant) {
  const float py = y + 0.5f;
  if (rowConstant) {
    const Color c = color(Vec2{x0 + 0.5f, py});
    if (c.a >= 1) {
      const std::uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(1)};
      std::uint8_t* p = &s.rgba[(static_cast<std::size_t>(y) * s.width + x0) * 4];
      for (int x = x0; x < x1; ++x, p += 4) std::memcpy(p, px, 4);
      return;
    }
    // One colour over what is below: equal pixels below give equal results,
    // and below a fill they mostly are equal.
    std::uint8_t* p = &s.rgba[(static_cast<std::size_t>(y) * s.width + x0) * 4];
    std::uint32_t below = 0, result = 0;
    bool known = false;
    for (int x = x0; x < x1; ++x, p += 4) {
      std::uint32_t here;
      std::memcpy(&here, p, 4);
      if (known && here == below) {
        std::memcpy(p, &result, 4);
        continue;
      }
      BlendOver(s, x, y, c, c.a);
      below = here;
      std::memcpy(&result, p, 4);
      known = true;
    }
    return;
  }
  for (int x = x0; x < x1; ++x) {
    const Color c = color(Vec2{x + 0.5f, py});
    BlendOver(s, x, y, c, c.a);
  }
}

// Runs [from, to) of pixels in one row, left to right, apart from each other,
// each surely covered fully or surely not at all.
struct Runs {
  static constexpr int kMax = 24;
  int count = 0;
  int from[kMax], to[kMax];
  bool full[kMax];
  // Takes the pixels whose centres lie in [left, right]; none past kMax.
  void Add(float left, float right, bool covered = true) {
    if (count == kMax || !(left > -1e6f && right < 1e6f)) return;
    const int a = static_cast<int>(std::ceil(left - 0.5f)), b = static_cast<int>(std::floor(right - 0.5f)) + 1;
    if (a >= b) return;
    from[count] = a;
    to[count] = b;
    full[count] = covered;
    ++count;
  }
};

// Walks the pixels of `box` (clipped to the image), sampling at pixel centres.
// `core(y, runs)` may name runs of a row where the coverage is surely 1 (a
// margin well above rounding), which then skip working out the coverage.
template <typename CoverageFn, typename ColorFn, typename CoreFn>
void CoverRows(Sprite& s, PixelRect box, CoverageFn coverage, ColorFn color, CoreFn core, bool rowConstant) {
  const int x0 = std::max(0, static_cast<int>(std::floor(box.x)));
  const int y0 = std::max(0, static_cast<int>(std::floor(box.y)));
  const int x1 = std::min(s.width, static_cast<int>(std::ceil(box.x + box.w)));
  const int y1 = std::min(s.height, static_cast<int>(std::ceil(box.y + box.h)));
  auto walk = [&](int y, int from, int to) {
    for (int x = from; x < to; ++x) {
      const Vec2 p{x + 0.5f, y + 0.5f};
      const float a = coverage(p);
      if (a > 0) {
        const Color c = color(p);
        BlendOver(s, x, y, c, c.a * a);
      }
    }
  };
  for (int y = y0; y < y1; ++y) {
    Runs runs;
    core(y, runs);
    int x = x0;
    for (int i = 0; i < runs.count; ++i) {
      const int from = std::clamp(runs.from[i], x, x1), to = std::clamp(runs.to[i], from, x1);
      walk(y, x, from);
      if (from < to && runs.full[i]) CoverCore(s, y, from, to, color, rowConstant);
      x = to;
    }
    walk(y, x, x1);
  }
}

template <typename CoverageFn, typename ColorFn>
void Cover(Sprite& s, PixelRect box, CoverageFn coverage, ColorFn color) {
  CoverRows(s, box, coverage, color, [](int, Runs&) {}, false);
}

// The runs of row y that a simple polygon surely covers fully, or not at
// all: inside or outside by the crossings of the row, and farther than half
// a pixel (with the margin) from the line through every edge, which is never
// farther than the edge itself.
void PolygonCore(std::span<const Vec2> v, PixelRect box, int y, Runs& runs) {
  constexpr std::size_t kMaxPoints = 64;  // ellipses are drawn as 40-point polygons
  if (v.size() > kMaxPoints) return;
  const float py = y + 0.5f, keep = 0.5f + kCoreMargin;
  float xs[kMaxPoints];
  float lo[kMaxPoints], hi[kMaxPoints];
  std::size_t crossings = 0, near = 0;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const Vec2 a = v[j], b = v[i], e = b - a;
    if ((b.y <= py) != (a.y <= py)) xs[crossings++] = b.x + (py - b.y) * e.x / e.y;
    const float length = e.Length();
    if (length == 0) {
      if (std::fabs(py - a.y) < keep) lo[near] = a.x - keep, hi[near++] = a.x + keep;
      continue;
    }
    // The distance to the edge's line along the row is |nx (x - a.x) + ny (py - a.y)|.
    const float nx = -e.y / length, ny = e.x / length, off = ny * (py - a.y);
    if (std::fabs(nx) < 1e-4f) {
      if (std::fabs(off) < keep) return;  // a level edge close to the row
      continue;
    }
    const float centre = a.x - off / nx, reach = keep / std::fabs(nx);
    lo[near] = centre - reach;
    hi[near++] = centre + reach;
  }
  std::sort(xs, xs + crossings);
  // Exclusions sorted by their left ends, then cut out of each inside span.
  std::size_t order[kMaxPoints];
  for (std::size_t k = 0; k < near; ++k) order[k] = k;
  std::sort(order, order + near, [&](std::size_t a, std::size_t b) { return lo[a] < lo[b]; });
  // Between crossings the row is inside and outside by turns, outside first.
  for (std::size_t k = 0; k <= crossings; ++k) {
    float left = k == 0 ? box.x : xs[k - 1];
    const float right = k == crossings ? box.x + box.w : xs[k];
    const bool inside = k % 2 == 1;
    for (std::size_t n = 0; n < near && left < right; ++n) {
      const std::size_t at = order[n];
      if (hi[at] <= left || lo[at] >= right) continue;
      runs.Add(left, lo[at], inside);
      left = std::max(left, hi[at]);
    }
    runs.Add(left, right, inside);
  }
}

// A paint as Cover asks for it. Solid and vertical paints are the same along
// a row, so they are worked out once a row, not once a pixel.
struct RowPaint {
  const Paint& paint;
  float rowY = -1;
  Color row;

  explicit RowPaint(const Paint& p) : paint(p) {}
  Color operator()(Vec2 p) {
    if (paint.kind == Paint::Kind::Radial) return paint.At(p);
    if (p.y != rowY) {
      rowY = p.y;
      row = paint.At(p);
    }
    return row;
  }
};

PixelRect Around(Vec2 center, Vec2 half) {
  const float pad = 1;  // the anti-aliased fringe
  return {center.x - half.x - pad, center.y - half.y - pad, 2 * (half.x + pad), 2 * (half.y + pad)};
}

PixelRect AroundPoints(std::span<const Vec2> points) {
  Vec2 lo = points[0], hi = points[0];
  for (Vec2 p : points) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return Around((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

// Where row `py` crosses the points within `reach` of the segment a-b (two
// discs and the band between them, whose crossings join into one span);
// false where it does not.
bool CapsuleSpan(Vec2 a, Vec2 b, float reach, float py, float& left, float& right) {
  if (!(reach > 0)) return false;
  left = 1e9f;
  right = -1e9f;
  auto take = [&](float l, float r) {
    if (l > r) return;
    left = std::min(left, l);
    right = std::max(right, r);
  };
  for (Vec2 c : {a, b}) {
    const float h2 = reach * reach - (py - c.y) * (py - c.y);
    if (h2 >= 0) take(c.x - std::sqrt(h2), c.x + std::sqrt(h2));
  }
  const Vec2 e = b - a;
  const float length = e.Length();
  if (length > 0) {
    const Vec2 u = e / length;
    float lo = -1e9f, hi = 1e9f;
    // Keeps the x where lowest <= k x + c <= highest; a tiny k is a constant.
    auto clip = [&](float k, float c, float lowest, float highest) {
      if (std::fabs(k) < 1e-6f) {
        if (c < lowest || c > highest) lo = 1e9f, hi = -1e9f;
        return;
      }
      const float x1 = (lowest - c) / k, x2 = (highest - c) / k;
      lo = std::max(lo, std::min(x1, x2));
      hi = std::min(hi, std::max(x1, x2));
    };
    clip(-u.y, u.x * (py - a.y) + u.y * a.x, -reach, reach);  // across the segment
    clip(u.x, u.y * (py - a.y) - u.x * a.x, 0, length);       // along it
    take(lo, hi);
  }
  return left <= right;
}

Color ShadeBall(Vec2 q, Color base, const BallShading& s) {
  // q: the pixel relative to the centre, in radii; light from the top left.
  const Vec2 lit{-0.38f, -0.42f};
  const float spot = 1 - SmoothStep(0.0f, 1.15f, (q - lit).Length());
  Color c = Lighter(base, s.highlight * spot * spot);
  const float glint = 1 - SmoothStep(0.0f, 0.22f, (q - lit * 0.9f).Length());
  c = Lighter(c, 0.55f * glint);
  const float far = Clamp01(Dot(q, {0.7071f, 0.7071f}));
  c = Darker(c, s.shade * far * far);
  const float edge = 1 - q.Length();
  if (s.rimWidth > 0 && edge < s.rimWidth) {
    const float t = 1 - Clamp01(edge / s.rimWidth);
    c = Darker(c, s.rimDarken * t * t);
  }
  return c;
}

}  // namespace

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 pa = p - a, ba = b - a;
  const float len2 = Dot(ba, ba);
  const float h = len2 > 0 ? Clamp01(Dot(pa, ba) / len2) : 0;
  return (pa - ba * h).Length();
}

// The exact signed distance to a simple polygon; the sign comes from the
// crossing count, so concave outlines (stars) work as well as convex ones.
float PolygonDistance(std::span<const Vec2> v, Vec2 p) {
  float d = Dot(p - v[0], p - v[0]);
  float sign = 1;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const Vec2 e = v[j] - v[i], w = p - v[i];
    const Vec2 b = w - e * Clamp01(Dot(w, e) / Dot(e, e));
    d = std::min(d, Dot(b, b));
    const bool up = p.y >= v[i].y, down = p.y < v[j].y, left = e.x * w.y > e.y * w.x;
    if ((up && down && left) || (!up && !down && !left)) sign = -sign;
  }
  return sign * std::sqrt(d);
}

Paint Paint::Vertical(Color top, Color bottom, float topY, float bottomY) {
  Paint p;
  p.kind = Kind::Vertical;
  p.a = top;
  p.b = bottom;
  p.from = {0, topY};
  p.to = {0, bottomY};
  return p;
}

Paint Paint::Radial(Color inner, Color outer, Vec2 center, float radius) {
  Paint p;
  p.kind = Kind::Radial;
  p.a = inner;
  p.b = outer;
  p.from = center;
  p.to = {radius, 0};
  return p;
}

Color Paint::At(Vec2 p) const {
  switch (kind) {
    case Kind::Solid:
      return a;
    case Kind::Vertical:
      return Mix(a, b, to.y != from.y ? Clamp01((p.y - from.y) / (to.y - from.y)) : 0);
    case Kind::Radial:
      return Mix(a, b, to.x > 0 ? Clamp01((p - from).Length() / to.x) : 0);
  }
  return a;
}

// Rounds by adding a half and truncating, the value being never negative:
// lroundf, a library call per channel, was most of the cost of painting.
std::uint8_t ToByte(float unit) { return static_cast<std::uint8_t>(Clamp01(unit) * 255.0f + 0.5f); }

void BlendOver(Sprite& s, int x, int y, Color c, float alpha) {
  if (!(alpha > 0)) return;
  const float sa = std::min(alpha, 1.0f);
  std::uint8_t* p = &s.rgba[(static_cast<std::size_t>(y) * s.width + x) * 4];
  // Over nothing, or covering all: the source colour as it stands.
  if (p[3] == 0 || sa >= 1) {
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(sa);
    return;
  }
  const float src[3] = {c.r, c.g, c.b};
  // Over an opaque pixel the result stays opaque: no division.
  if (p[3] == 255) {
    for (int i = 0; i < 3; ++i) p[i] = ToByte(Clamp01(src[i]) * sa + (p[i] / 255.0f) * (1 - sa));
    return;
  }
  const float da = p[3] / 255.0f;
  const float keep = da * (1 - sa);
  const float oa = sa + keep;
  for (int i = 0; i < 3; ++i) p[i] = ToByte((Clamp01(src[i]) * sa + (p[i] / 255.0f) * keep) / oa);
  p[3] = ToByte(oa);
}

Color Mix(Color a, Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
Color Lighter(Color c, float amount) { return Mix(c, {1, 1, 1, c.a}, Clamp01(amount)); }
Color Darker(Color c, float amount) { return Mix(c, {0, 0, 0, c.a}, Clamp01(amount)); }

void Clear(Sprite& sprite, Color color) {
  const std::uint8_t px[4] = {static_cast<std::uint8_t>(std::lround(Clamp01(color.r) * 255)),
                              static_cast<std::uint8_t>(std::lround(Clamp01(color.g) * 255)),
                              static_cast<std::uint8_t>(std::lround(Clamp01(color.b) * 255)),
                              static_cast<std::uint8_t>(std::lround(Clamp01(color.a) * 255))};
  for (std::size_t i = 0; i + 3 < sprite.rgba.size(); i += 4) std::copy(px, px + 4, sprite.rgba.begin() + i);
}

void FillCircle(Sprite& sprite, Vec2 center, float radius, const Paint& paint) {
  Cover(
      sprite, Around(center, {radius, radius}),
      [&](Vec2 p) { return EdgeCoverage((p - center).Length() - radius); }, RowPaint(paint));
}

void ShadedCircle(Sprite& sprite, Vec2 center, float radius, Color base, const BallShading& shading) {
  if (radius <= 0) return;
  Cover(
      sprite, Around(center, {radius, radius}),
      [&](Vec2 p) { return EdgeCoverage((p - center).Length() - radius); },
      [&](Vec2 p) { return ShadeBall((p - center) / radius, base, shading); });
}

void SoftShadow(Sprite& sprite, Vec2 center, Vec2 radii, float softness, Color color) {
  if (radii.x <= 0 || radii.y <= 0) return;
  const float inner = 1 - Clamp(softness, 0.01f, 1.0f);
  Cover(
      sprite, Around(center, radii),
      [&](Vec2 p) {
        const Vec2 q{(p.x - center.x) / radii.x, (p.y - center.y) / radii.y};
        return 1 - SmoothStep(inner, 1.0f, q.Length());
      },
      [&](Vec2) { return color; });
}

void GlowDot(Sprite& sprite, Vec2 center, float radius, Color color) {
  if (radius <= 0) return;
  Cover(
      sprite, Around(center, {radius, radius}),
      [&](Vec2 p) {
        const float t = Clamp01(1 - (p - center).Length() / radius);
        return t * t;
      },
      [&](Vec2) { return color; });
}

void FillRoundedRect(Sprite& sprite, PixelRect rect, float cornerRadius, const Paint& paint) {
  const Vec2 half{rect.w * 0.5f, rect.h * 0.5f};
  const Vec2 center{rect.x + half.x, rect.y + half.y};
  const float r = Clamp(cornerRadius, 0.0f, std::min(half.x, half.y));
  // Fully covered: half a pixel or more inside the edge, with room to spare.
  const float inner = r - 0.5f - kCoreMargin;
  CoverRows(
      sprite, Around(center, half),
      [&](Vec2 p) {
        const Vec2 q{std::fabs(p.x - center.x) - (half.x - r), std::fabs(p.y - center.y) - (half.y - r)};
        // Off the corners the distance needs no root.
        if (q.x <= 0 && q.y <= 0) return EdgeCoverage(std::max(q.x, q.y) - r);
        const Vec2 out{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
        return EdgeCoverage(out.Length() + std::min(std::max(q.x, q.y), 0.0f) - r);
      },
      RowPaint(paint),
      [&](int y, Runs& runs) {
        // q.y as below; at a corner the fully covered part ends on the
        // corner's circle shrunk by half a pixel.
        const float qy = std::fabs(y + 0.5f - center.y) - (half.y - r);
        if (qy > inner) return;
        const float reach = half.x - r + (qy <= 0 ? inner : std::sqrt(inner * inner - qy * qy));
        runs.Add(center.x - reach, center.x + reach);
      },
      paint.kind != Paint::Kind::Radial);
}

void FillPolygon(Sprite& sprite, std::span<const Vec2> points, const Paint& paint) {
  if (points.size() < 3) return;
  const PixelRect box = AroundPoints(points);
  CoverRows(
      sprite, box, [&](Vec2 p) { return EdgeCoverage(PolygonDistance(points, p)); }, RowPaint(paint),
      [&](int y, Runs& runs) { PolygonCore(points, box, y, runs); }, paint.kind != Paint::Kind::Radial);
}

void FillCapsule(Sprite& sprite, Vec2 a, Vec2 b, float radius, const Paint& paint) {
  const Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)}, hi{std::max(a.x, b.x), std::max(a.y, b.y)};
  const PixelRect box = Around((lo + hi) * 0.5f, (hi - lo) * 0.5f + Vec2{radius, radius});
  CoverRows(
      sprite, box, [&](Vec2 p) { return EdgeCoverage(SegmentDistance(p, a, b) - radius); }, RowPaint(paint),
      [&](int y, Runs& runs) {
        // Over half a pixel outside the edge nothing is covered; as far inside, all is.
        const float py = y + 0.5f, margin = 0.5f + kCoreMargin;
        float outerLeft = 0, outerRight = 0, innerLeft = 0, innerRight = 0;
        if (!CapsuleSpan(a, b, radius + margin, py, outerLeft, outerRight)) {
          runs.Add(box.x, box.x + box.w, false);
          return;
        }
        runs.Add(box.x, outerLeft, false);
        if (CapsuleSpan(a, b, radius - margin, py, innerLeft, innerRight)) runs.Add(innerLeft, innerRight);
        runs.Add(outerRight, box.x + box.w, false);
      },
      paint.kind != Paint::Kind::Radial);
}

void StrokeRing(Sprite& sprite, Vec2 center, float radius, float thickness, const Paint& paint) {
  const float outer = radius + thickness * 0.5f;
  Cover(
      sprite, Around(center, {outer, outer}),
      [&](Vec2 p) { return EdgeCoverage(std::fabs((p - center).Length() - radius) - thickness * 0.5f); },
      RowPaint(paint));
}

void FillStar(Sprite& sprite, Vec2 center, float outerRadius, float innerRadius, int points, float degrees,
              const Paint& paint) {
  constexpr int kMaxPoints = 32;
  points = std::clamp(points, 2, kMaxPoints);
  Vec2 outline[2 * kMaxPoints];
  const int n = 2 * points;
  for (int i = 0; i < n; ++i) {
    // Image y grows downwards: "up" is -y, and a growing angle turns clockwise.
    const float angle = (degrees + 180.0f * static_cast<float>(i) / points) * kDegToRad;
    const float r = (i % 2 == 0) ? outerRadius : innerRadius;
    outline[i] = {center.x + r * std::sin(angle), center.y - r * std::cos(angle)};
  }
  FillPolygon(sprite, std::span<const Vec2>(outline, static_cast<std::size_t>(n)), paint);
}

void VerticalGradient(Sprite& sprite, PixelRect rect, Color top, Color bottom) {
  const Paint paint = Paint::Vertical(top, bottom, rect.y, rect.y + rect.h);
  Cover(
      sprite, rect, [](Vec2) { return 1.0f; }, RowPaint(paint));
}

void VerticalGradient(Sprite& sprite, Color top, Color bottom) {
  VerticalGradient(sprite, {0, 0, static_cast<float>(sprite.width), static_cast<float>(sprite.height)}, top, bottom);
}

void BleedEdges(Sprite& sprite) {
  // In place: only transparent pixels change, and a transparent neighbour
  // lends nothing, so no pixel reads a colour written in this pass. Past the
  // image's edge stands a transparent pixel.
  static constexpr std::uint8_t kNone[4] = {0, 0, 0, 0};
  const int w = sprite.width, h = sprite.height;
  const std::size_t stride = static_cast<std::size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = sprite.rgba.data() + static_cast<std::size_t>(y) * stride;
    const std::uint8_t* up = y > 0 ? row - stride : nullptr;
    const std::uint8_t* down = y + 1 < h ? row + stride : nullptr;
    for (int x = 0; x < w; ++x) {
      const std::size_t at = static_cast<std::size_t>(x) * 4;
      if (row[at + 3] != 0) continue;
      // Left, right, above, below.
      const std::uint8_t* n[4] = {x > 0 ? row + at - 4 : kNone, x + 1 < w ? row + at + 4 : kNone,
                                  up ? up + at : kNone, down ? down + at : kNone};
      if ((n[0][3] | n[1][3] | n[2][3] | n[3][3]) == 0) continue;  // most have no ink beside them
      int sum[3] = {0, 0, 0}, count = 0;
      for (const std::uint8_t* p : n) {
        if (p[3] == 0) continue;
        for (int c = 0; c < 3; ++c) sum[c] += p[c];
        ++count;
      }
      for (int c = 0; c < 3; ++c) row[at + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(sum[c] / count);
    }
  }
}

}  // namespace nf::paint
