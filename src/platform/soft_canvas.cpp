// The canvas's planning: what a draw covers under the clip and the limit,
// which level and filter it samples, and where each row starts; the
// per-pixel work is the kernels'.
#include "platform/soft_canvas.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/soft_kernels.hpp"

namespace nf {

using namespace soft;

bool SoftCanvas::HasWideKernels() {
#if NF_SOFT_AVX2
  return HasAvx2();
#else
  return false;
#endif
}

void SoftCanvas::Attach(std::uint8_t* pixels, int width, int height, int pitch) {
  pixels_ = pixels;
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  pitch_ = pitch;
  clip_ = {0, 0, width_, height_};
  limit_ = clip_;
}

void SoftCanvas::SetClip(int x0, int y0, int x1, int y1) {
  clip_ = {std::clamp(x0, 0, width_), std::clamp(y0, 0, height_), std::clamp(x1, 0, width_),
           std::clamp(y1, 0, height_)};
}

void SoftCanvas::SetLimit(int x0, int y0, int x1, int y1) {
  limit_ = {std::clamp(x0, 0, width_), std::clamp(y0, 0, height_), std::clamp(x1, 0, width_),
            std::clamp(y1, 0, height_)};
}

SoftCanvas::Clip SoftCanvas::Writable() const {
  return {std::max(clip_.x0, limit_.x0), std::max(clip_.y0, limit_.y0), std::min(clip_.x1, limit_.x1),
          std::min(clip_.y1, limit_.y1)};
}

void SoftCanvas::Fill(float x, float y, float w, float h, const float rgba[4], bool blend) {
  if (!pixels_ || !(w > 0) || !(h > 0)) return;
  const Clip to = Writable();
  const int x0 = std::max(to.x0, FirstCentreAt(x)), x1 = std::min(to.x1, FirstCentreAt(x + w));
  const int y0 = std::max(to.y0, FirstCentreAt(y)), y1 = std::min(to.y1, FirstCentreAt(y + h));
  if (x0 >= x1 || y0 >= y1) return;
  std::uint8_t c[4];
  for (int i = 0; i < 4; ++i) c[i] = static_cast<std::uint8_t>(std::lround(Clamp01(rgba[i]) * 255.0f));
  if (!blend || c[3] == 255) {
    std::uint32_t v;
    std::memcpy(&v, c, 4);
    for (int row = y0; row < y1; ++row) FillRow(RowAt(row) + x0, x1 - x0, v);
    return;
  }
  if (c[3] == 0) return;
  const unsigned a = c[3];
  std::uint8_t px[4];
  for (int i = 0; i < 3; ++i) px[i] = static_cast<std::uint8_t>((c[i] * a + 127) / 255);
  px[3] = static_cast<std::uint8_t>(a);
  for (int row = y0; row < y1; ++row) BlendRow(RowAt(row) + x0, x1 - x0, px);
}

namespace {

// The premultiplied tint, 0..256 per channel.
void TintFactor(const SoftDraw& d, std::uint16_t factor[4]) {
  const float alpha = Clamp01(d.tint[3]);
  for (int i = 0; i < 3; ++i) factor[i] = static_cast<std::uint16_t>(Clamp01(d.tint[i]) * alpha * 256 + 0.5f);
  factor[3] = static_cast<std::uint16_t>(alpha * 256 + 0.5f);
}

// The tint in the form the copies take, false when it leaves nothing.
bool FactorOf(const SoftDraw& d, Shading& shading) {
  std::uint16_t factor[4];
  TintFactor(d, factor);
  shading = ShadingOf(factor);
  return factor[3] != 0;
}

}  // namespace

bool SoftCanvas::PlanOf(const SoftImage& image, const SoftDraw& d, Plan& plan) {
  TintFactor(d, plan.factor);
  if (plan.factor[3] == 0) return false;
  float ratio = std::min(d.srcW / d.w, d.srcH / d.h);  // texels per output pixel
  if (d.blend == SoftBlend::Add) {
    // Light keeps its full image: a star's rays and a ring's thin stroke
    // would fade in the smaller levels. Drawn at half its size or less, the
    // nearest texel looks the same as a blend of four, at a third of the cost.
    plan.nearest = ratio >= 2;
  } else {
    // The level where one output pixel covers one to two texels.
    while (plan.level + 1 < image.LevelCount() && ratio >= 2) {
      ratio *= 0.5f;
      ++plan.level;
    }
  }
  return true;
}

namespace {

// Every sample of such a draw falls on a texel's centre: bilinear weights of
// 0 give the texels themselves, which a copy gives faster.
bool OneToOne(const SoftImage& image, const SoftDraw& d) {
  const float w = static_cast<float>(image.Width()), h = static_cast<float>(image.Height());
  return !d.flipX && !d.flipY && d.srcX == 0 && d.srcY == 0 && d.srcW == w && d.srcH == h && d.w == w && d.h == h &&
         d.x == std::floor(d.x) && d.y == std::floor(d.y) && std::fabs(d.x) < 1e6f && std::fabs(d.y) < 1e6f;
}

}  // namespace

void SoftCanvas::Draw(const SoftImage& image, const SoftDraw& d) {
  if (!pixels_ || image.Empty() || !(d.w > 0) || !(d.h > 0) || !(d.srcW > 0) || !(d.srcH > 0)) return;
  const bool turned = d.degrees != 0 && std::fmod(d.degrees, 360.0f) != 0;
  if (!turned && OneToOne(image, d)) {
    DrawAt(image, static_cast<int>(d.x), static_cast<int>(d.y), d);
    return;
  }
  Plan plan;
  if (!PlanOf(image, d, plan)) return;
  if (turned) {
    DrawTurned(image, plan, d);
  } else {
    DrawStraight(image, plan, d);
  }
}

void SoftCanvas::DrawAt(const SoftImage& image, int x, int y, const SoftDraw& how) {
  if (!pixels_ || image.Empty()) return;
  CopyJob job;
  if (!FactorOf(how, job.shading)) return;
  const SoftImage::Level& l = image.LevelAt(0);
  // In bordered texel columns: output column x + c - 1 shows column c.
  const Clip to = Writable();
  job.c0 = std::max(to.x0 - x, 0) + 1;
  job.c1 = std::min(to.x1 - x, l.width) + 1;
  const int y0 = std::max(to.y0, y), y1 = std::min(to.y1, y + l.height);
  if (job.c0 >= job.c1 || y0 >= y1) return;
  job.image = &image;
  job.level = &l;
  job.out = RowAt(y0) + x - 1;
  job.pitch = pitch_ / 4;
  job.end = RowAt(height_ - 1) + width_;
  job.row = y0 - y + 1;
  job.rows = y1 - y0;
  PickCopy(how.blend, how.silhouette, wide_)(job);
}

namespace {

// Kept a hundredth of a texel inside the outermost pair of texels, so that
// the fixed-point steps never leave the bordered level.
Axis MapAxis(int first, int count, float at, float size, float srcAt, float srcSize, bool flip, int levelSize,
             int baseSize) {
  const float k = srcSize / size * (static_cast<float>(levelSize) / static_cast<float>(baseSize));
  const float along = static_cast<float>(first) + 0.5f - at;
  const float low = 0.01f, high = static_cast<float>(levelSize) + 0.99f;
  const float srcScale = static_cast<float>(levelSize) / static_cast<float>(baseSize);
  const float c0 = std::clamp((flip ? srcAt + srcSize : srcAt) * srcScale + (flip ? -along : along) * k + 0.5f, low, high);
  float step = flip ? -k : k;
  const float last = c0 + step * static_cast<float>(count - 1);
  if (count > 1 && (last < low || last > high)) step = (std::clamp(last, low, high) - c0) / static_cast<float>(count - 1);
  return {Fixed(c0), Fixed(step)};
}

}  // namespace

void SoftCanvas::DrawStraight(const SoftImage& image, const Plan& plan, const SoftDraw& d) {
  const int x0 = std::max(clip_.x0, FirstCentreAt(d.x)), x1 = std::min(clip_.x1, FirstCentreAt(d.x + d.w));
  const int y0 = std::max(clip_.y0, FirstCentreAt(d.y)), y1 = std::min(clip_.y1, FirstCentreAt(d.y + d.h));
  if (x0 >= x1 || y0 >= y1) return;
  RowJob job;
  job.image = &image;
  job.level = &image.LevelAt(plan.level);
  job.out = RowAt(y0) + x0;
  job.pitch = pitch_ / 4;
  job.rows = y1 - y0;
  job.count = x1 - x0;
  job.u = MapAxis(x0, job.count, d.x, d.w, d.srcX, d.srcW, d.flipX, job.level->width, image.Width());
  job.v = MapAxis(y0, job.rows, d.y, d.h, d.srcY, d.srcH, d.flipY, job.level->height, image.Height());
  if (plan.nearest) {
    // Half a texel on: the whole part is then the nearest texel.
    job.u.start += 1 << (kFraction - 1);
    job.v.start += 1 << (kFraction - 1);
  }
  // Sampled as within the clip, then cut to the limit by whole steps.
  const int lx0 = std::max(x0, limit_.x0), lx1 = std::min(x1, limit_.x1);
  const int ly0 = std::max(y0, limit_.y0), ly1 = std::min(y1, limit_.y1);
  if (lx0 >= lx1 || ly0 >= ly1) return;
  job.out = RowAt(ly0) + lx0;
  job.count = lx1 - lx0;
  job.rows = ly1 - ly0;
  job.u.start += (lx0 - x0) * job.u.step;
  job.v.start += (ly0 - y0) * job.v.step;
  job.shading = ShadingOf(plan.factor);
  PickRows(d.blend, d.silhouette, plan.nearest, wide_)(job);
}

void SoftCanvas::DrawTurned(const SoftImage& image, const Plan& plan, const SoftDraw& d) {
  // Turned images are few (a spinning bomb, a coin): always blended.
  const SoftImage::Level& l = image.LevelAt(plan.level);
  const std::uint16_t* factor = plan.factor;
  const float radians = d.degrees * 0.017453292519943295f;
  const float c = std::cos(radians), s = std::sin(radians);
  const float cx = d.x + d.w * 0.5f, cy = d.y + d.h * 0.5f;
  // The turned rectangle's rows on the output.
  const float reachY = std::fabs(d.w * 0.5f * s) + std::fabs(d.h * 0.5f * c);
  const int y0 = std::max(clip_.y0, FirstCentreAt(cy - reachY)), y1 = std::min(clip_.y1, FirstCentreAt(cy + reachY));
  if (y0 >= y1) return;
  const float sx = static_cast<float>(l.width) / static_cast<float>(image.Width());
  const float sy = static_cast<float>(l.height) / static_cast<float>(image.Height());
  const float kx = d.srcW / d.w, ky = d.srcH / d.h;
  // Along a row the unturned box coordinates (ax, ay) move by (c, -s) per
  // pixel, and texel coordinates with them.
  const float ux = (d.flipX ? -kx : kx) * sx, vy = (d.flipY ? -ky : ky) * sy;
  const Shading shading = ShadingOf(factor);
  const TurnedFn run = PickTurned(d.blend, d.silhouette);
  TurnedRow r;
  r.du = Fixed(c * ux);
  r.dv = Fixed(-s * vy);
  r.uMax = (l.width << kFraction) + 0xffff;
  r.vMax = (l.height << kFraction) + 0xffff;

  // Narrows [lo, hi) to the columns where a box coordinate a + t * k stays in [0, size).
  auto inside = [](float a, float k, float size, float& lo, float& hi) {
    if (std::fabs(k) < 1e-6f) {
      if (a < 0 || a >= size) hi = lo;  // never inside
      return;
    }
    const float t0 = -a / k, t1 = (size - a) / k;
    lo = std::max(lo, std::min(t0, t1));
    hi = std::min(hi, std::max(t0, t1));
  };
  for (int row = std::max(y0, limit_.y0); row < std::min(y1, limit_.y1); ++row) {
    // Box coordinates at the centre of column 0.
    const float dy = static_cast<float>(row) + 0.5f - cy, dx = 0.5f - cx;
    const float ax = dx * c + dy * s + d.w * 0.5f;
    const float ay = -dx * s + dy * c + d.h * 0.5f;
    float lo = static_cast<float>(clip_.x0), hi = static_cast<float>(clip_.x1);
    inside(ax, c, d.w, lo, hi);
    inside(ay, -s, d.h, lo, hi);
    const int k0 = std::max(clip_.x0, static_cast<int>(std::ceil(lo)));
    const int k1 = std::min(clip_.x1, static_cast<int>(std::ceil(hi)));
    if (k0 >= k1) continue;
    const float bx = ax + static_cast<float>(k0) * c, by = ay - static_cast<float>(k0) * s;
    r.u = Fixed((d.flipX ? d.srcX + d.srcW - bx * kx : d.srcX + bx * kx) * sx + 0.5f);
    r.v = Fixed((d.flipY ? d.srcY + d.srcH - by * ky : d.srcY + by * ky) * sy + 0.5f);
    // Sampled as within the clip, then cut to the limit by whole steps.
    const int l0 = std::max(k0, limit_.x0), l1 = std::min(k1, limit_.x1);
    if (l0 >= l1) continue;
    r.u += (l0 - k0) * r.du;
    r.v += (l0 - k0) * r.dv;
    run(RowAt(row) + l0, l1 - l0, r, image, l, shading);
  }
}

namespace {

// Far beyond any screen, and safe to turn into an int.
int PixelEdge(float edge) { return FirstCentreAt(std::clamp(edge, -1e6f, 1e6f)); }

}  // namespace

SoftCanvas::Box SoftCanvas::FillBox(float x, float y, float w, float h) const {
  if (!(w > 0) || !(h > 0)) return {};
  return {std::max(clip_.x0, PixelEdge(x)), std::max(clip_.y0, PixelEdge(y)), std::min(clip_.x1, PixelEdge(x + w)),
          std::min(clip_.y1, PixelEdge(y + h))};
}

SoftCanvas::Box SoftCanvas::DrawAtBox(const SoftImage& image, int x, int y) const {
  if (image.Empty()) return {};
  const long x1 = static_cast<long>(x) + image.Width(), y1 = static_cast<long>(y) + image.Height();
  return {std::max(clip_.x0, x), std::max(clip_.y0, y), static_cast<int>(std::min<long>(clip_.x1, x1)),
          static_cast<int>(std::min<long>(clip_.y1, y1))};
}

SoftCanvas::Box SoftCanvas::DrawBox(const SoftImage& image, const SoftDraw& d) const {
  if (image.Empty() || !(d.w > 0) || !(d.h > 0) || !(d.srcW > 0) || !(d.srcH > 0)) return {};
  const bool turned = d.degrees != 0 && std::fmod(d.degrees, 360.0f) != 0;
  if (!turned && OneToOne(image, d)) return DrawAtBox(image, static_cast<int>(d.x), static_cast<int>(d.y));
  if (!turned) return FillBox(d.x, d.y, d.w, d.h);
  // The turned rectangle's bounds, a pixel wider all round for rounding.
  const float radians = d.degrees * 0.017453292519943295f;
  const float c = std::fabs(std::cos(radians)), s = std::fabs(std::sin(radians));
  const float reachX = d.w * 0.5f * c + d.h * 0.5f * s + 1, reachY = d.w * 0.5f * s + d.h * 0.5f * c + 1;
  const float cx = d.x + d.w * 0.5f, cy = d.y + d.h * 0.5f;
  return FillBox(cx - reachX, cy - reachY, 2 * reachX, 2 * reachY);
}

}  // namespace nf
