// The night sky behind the play field: a blue-to-violet gradient and two
// depths of stars drifting down, the near ones faster (parallax).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/draw_context.hpp"
#include "platform/world.hpp"
#include "scenes/art/art.hpp"
#include "scenes/art/canvas.hpp"

namespace nf::art {
namespace {

constexpr Color kSkyTop = Color::Rgb(0x050920);
constexpr Color kSkyBottom = Color::Rgb(0x321457);

struct Star {
  Vec2 at;           // viewport, 0..1
  float size;        // share of the screen's height
  float brightness;  // 0..1
  float twinkle;     // radians per second
  float phase;
  Color tint;
};

struct Layer {
  float speed;  // screen heights per second, downwards
  float sizeMin, sizeMax;
  float brightMin, brightMax;
};

constexpr Layer kFar{0.004f, 0.004f, 0.009f, 0.3f, 0.7f};
constexpr Layer kNear{0.013f, 0.008f, 0.016f, 0.55f, 1.0f};
constexpr std::size_t kFarStars = 90, kNearStars = 30;

// A fixed sky, the same in every run and every world.
class SkyRandom {
 public:
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) * (1.0f / 16777216.0f);
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }

 private:
  std::uint32_t state_ = 0x2545f491u;
};

template <std::size_t N>
std::array<Star, N> MakeStars(const Layer& layer, SkyRandom& random) {
  constexpr Color kTints[] = {{1, 1, 1, 1}, {0.75f, 0.85f, 1, 1}, {1, 0.9f, 0.75f, 1}, {0.9f, 0.8f, 1, 1}};
  std::array<Star, N> stars{};
  for (Star& s : stars) {
    s.at = {random.Next(), random.Next()};
    // Most stars are small; a few are big.
    const float t = random.Next();
    s.size = Lerp(layer.sizeMin, layer.sizeMax, t * t * t);
    s.brightness = random.Range(layer.brightMin, layer.brightMax);
    s.twinkle = random.Range(0.8f, 3.0f);
    s.phase = random.Range(0, 6.2832f);
    s.tint = kTints[static_cast<int>(random.Next() * 3.999f)];
  }
  return stars;
}

struct Sky {
  std::array<Star, kFarStars> far;
  std::array<Star, kNearStars> near;
};

const Sky& TheSky() {
  static const Sky sky = [] {
    SkyRandom random;
    return Sky{MakeStars<kFarStars>(kFar, random), MakeStars<kNearStars>(kNear, random)};
  }();
  return sky;
}

// A point of light with four faint rays: reads as a star even when tiny.
SpritePtr StarSprite() {
  static const SpritePtr sprite = [] {
    Canvas c("Star", {1, 1}, 32);
    c.Glow({0, 0}, 0.5f, Color{1, 1, 1, 0.55f});
    c.Capsule({-0.45f, 0}, {0.45f, 0}, 0.025f, Color{1, 1, 1, 0.45f});
    c.Capsule({0, -0.45f}, {0, 0.45f}, 0.025f, Color{1, 1, 1, 0.45f});
    c.Glow({0, 0}, 0.2f, Color{1, 1, 1, 1});
    return c.Done({0.5f, 0.5f}, true);
  }();
  return sprite;
}

float Fract(double v) { return static_cast<float>(v - std::floor(v)); }

// A star covers an odd number of whole pixels and sits centred on one, so
// that its middle row and column fall on the image's rays: a tiny star stays
// a cross instead of a blur, and it drifts a whole pixel at a time.
ScreenRect StarRect(Vec2 at, float px) {
  const float side = 2 * std::round(std::max(0.0f, px - 1) * 0.5f) + 1;
  const float cx = std::floor(at.x) + 0.5f, cy = std::floor(at.y) + 0.5f;
  return {cx - side * 0.5f, cy - side * 0.5f, side, side};
}

template <std::size_t N>
void DrawStars(DrawContext& ctx, const Sprite& image, const std::array<Star, N>& stars, const Layer& layer,
               double seconds) {
  const ScreenRect field = ctx.Viewport();
  const double drift = seconds * layer.speed;
  for (const Star& s : stars) {
    const float px = s.size * field.h;
    const Vec2 at{s.at.x * field.w, Fract(s.at.y - drift) * (field.h + px) - px * 0.5f};
    const float glow = s.brightness * (0.75f + 0.25f * std::sin(static_cast<float>(std::fmod(
                                                          seconds * s.twinkle + s.phase, 6.283185307179586))));
    ctx.DrawSprite(image, StarRect(at, px), {s.tint.r, s.tint.g, s.tint.b, glow});
  }
}

}  // namespace

void DrawBackground(DrawContext& ctx, const Camera&, double seconds) {
  ctx.FillGradient(kSkyTop, kSkyBottom);
  const Sky& sky = TheSky();
  const Sprite& image = *StarSprite();
  DrawStars(ctx, image, sky.far, kFar, seconds);
  DrawStars(ctx, image, sky.near, kNear, seconds);
}

std::function<void(DrawContext&, const Camera&)> MakeBackground(World& world) {
  // Paint the images now, not in the first frame of play.
  TheSky();
  StarSprite();
  return [&world](DrawContext& ctx, const Camera& camera) { DrawBackground(ctx, camera, world.time.Now()); };
}

}  // namespace nf::art
