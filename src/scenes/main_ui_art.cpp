// The screens' icons and decorations, painted in the pixels of their sprites
// (origin top left, y down). Icons are white so that they read on any face.
#include "scenes/main_ui_art.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

#include "platform/sprite_painter.hpp"
#include "scenes/art/ship_art.hpp"

namespace nf::ui_art {
namespace {

// Paints UI sprites into pixel buffers and hands out shared pointers to them. Fixed pictures live
// in function-local statics, so the first call paints and later calls return the same sprite;
// pictures that depend on a size go through Sized, with one cache per public function. Icons
// follow a third path: small painters with a common signature sit in a table, and IconSprite picks
// the finished result by enum value. Shapes painted later cover earlier ones, so the order of
// calls inside a painter matters, and BleedEdges runs once the shapes are done.
constexpr int kIconPixels = 128;
constexpr float kPi = 3.14159265358979f;
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kInk = Color::Rgb(0x1b2250);

using Painter = void (*)(Sprite&);

// Angles run clockwise from twelve o'clock because y points down: 0 degrees gives the point
// straight above the centre, 90 the point to its right.
Vec2 OnCircle(Vec2 center, float radius, float degrees) {
  const float r = degrees * kPi / 180.0f;
  return {center.x + radius * std::sin(r), center.y - radius * std::cos(r)};
}

// An arc of a ring from `fromDeg` to `toDeg`, clockwise from twelve o'clock,
// as a chain of round-ended strokes.
void Arc(Sprite& s, Vec2 center, float radius, float fromDeg, float toDeg, float width, Color color) {
  constexpr float kStep = 6;
  for (float a = fromDeg; a < toDeg; a += kStep) {
    // The last stroke is cut short at `toDeg`: from 40 to 330 the steps reach 328 and the final
    // stroke covers just 2 degrees. An empty or reversed range draws nothing.
    const float b = std::min(a + kStep, toDeg);
    paint::FillCapsule(s, OnCircle(center, radius, a), OnCircle(center, radius, b), width * 0.5f, color);
  }
}

void PaintPlay(Sprite& s) {
  const std::array<Vec2, 3> tri = {Vec2{40, 24}, Vec2{40, 104}, Vec2{106, 64}};
  paint::FillPolygon(s, tri, kWhite);
}

void PaintRestart(Sprite& s) {
  // Leaves a 70 degree gap at the top, from 330 round to 40, and the arrow head sits in it.
  Arc(s, {64, 66}, 38, 40, 330, 16, kWhite);
  // The arrow head at the arc's open end, pointing along the turn.
  const Vec2 tip = OnCircle({64, 66}, 38, 345);
  const std::array<Vec2, 3> head = {Vec2{tip.x + 26, tip.y - 6}, Vec2{tip.x - 16, tip.y - 20},
                                    Vec2{tip.x - 2, tip.y + 24}};
  paint::FillPolygon(s, head, kWhite);
}

void PaintSettings(Sprite& s) {
  const Vec2 c{64, 64};
  // Eight teeth, 45 degrees apart. Each ends 44 from the centre plus its round cap of 11, so it
  // reaches 55 and stays inside the 64 available.
  for (int i = 0; i < 8; ++i) {
    const float a = 45.0f * i;
    paint::FillCapsule(s, OnCircle(c, 30, a), OnCircle(c, 44, a), 11, kWhite);
  }
  paint::StrokeRing(s, c, 27, 20, kWhite);
}

void PaintLeaderboard(Sprite& s) {
  // A cup with two handles on a stem and a base.
  const std::array<Vec2, 4> cup = {Vec2{32, 22}, Vec2{96, 22}, Vec2{86, 70}, Vec2{42, 70}};
  paint::FillPolygon(s, cup, kWhite);
  paint::FillCircle(s, {64, 66}, 22, kWhite);
  paint::StrokeRing(s, {30, 42}, 14, 8, kWhite);
  paint::StrokeRing(s, {98, 42}, 14, 8, kWhite);
  paint::FillRoundedRect(s, {56, 80, 16, 20}, 3, kWhite);
  paint::FillRoundedRect(s, {38, 98, 52, 14}, 5, kWhite);
}

void PaintUpgrade(Sprite& s) {
  // Two chevrons, 36 pixels apart; the middle point has the smaller y, so both point up.
  for (float y : {30.0f, 66.0f}) {
    paint::FillCapsule(s, {28, y + 32}, {64, y}, 10, kWhite);
    paint::FillCapsule(s, {64, y}, {100, y + 32}, 10, kWhite);
  }
}

void PaintShop(Sprite& s) {
  // A shopping bag: handle, body, a fold line.
  paint::StrokeRing(s, {64, 44}, 20, 9, kWhite);
  paint::FillRoundedRect(s, {26, 44, 76, 66}, 12, kWhite);
  paint::FillCapsule(s, {44, 62}, {84, 62}, 3, Color{0.75f, 0.78f, 0.9f, 1});
}

void PaintRate(Sprite& s) { paint::FillStar(s, {64, 68}, 52, 22, 5, 0, kWhite); }

void PaintShare(Sprite& s) {
  const Vec2 a{92, 30}, b{36, 64}, c{92, 98};
  paint::FillCapsule(s, a, b, 6, kWhite);
  paint::FillCapsule(s, b, c, 6, kWhite);
  for (Vec2 p : {a, b, c}) paint::FillCircle(s, p, 16, kWhite);
}

void PaintGift(Sprite& s) {
  paint::FillRoundedRect(s, {22, 56, 84, 56}, 8, kWhite);
  paint::FillRoundedRect(s, {16, 40, 96, 20}, 6, kWhite);
  // The ribbon is the one part that isn't white, so it has to follow the box and the lid. Its
  // strip runs from y 40 to 112, the lid's top to the box's bottom.
  const Color ribbon = Color::Rgb(0xe63946);
  paint::FillRoundedRect(s, {57, 40, 14, 72}, 2, ribbon);
  paint::StrokeRing(s, {50, 32}, 11, 6, kWhite);
  paint::StrokeRing(s, {78, 32}, 11, 6, kWhite);
}

void PaintVideo(Sprite& s) {
  // A camera: body, lens cone and a play mark on the body.
  paint::FillRoundedRect(s, {14, 34, 70, 60}, 12, kWhite);
  const std::array<Vec2, 4> lens = {Vec2{88, 56}, Vec2{116, 38}, Vec2{116, 90}, Vec2{88, 72}};
  paint::FillPolygon(s, lens, kWhite);
  const std::array<Vec2, 3> play = {Vec2{40, 50}, Vec2{40, 78}, Vec2{62, 64}};
  // Dark, and painted after the white body, or the mark would not show.
  paint::FillPolygon(s, play, kInk);
}

// The shared half of both sound icons. It ends at x 66 and leaves the right side free for the
// waves or the cross.
void PaintSpeaker(Sprite& s) {
  const std::array<Vec2, 6> cone = {Vec2{16, 48}, Vec2{38, 48}, Vec2{66, 22},
                                    Vec2{66, 106}, Vec2{38, 80}, Vec2{16, 80}};
  paint::FillPolygon(s, cone, kWhite);
}

void PaintSoundOn(Sprite& s) {
  PaintSpeaker(s);
  // The range 45 to 135 is centred on 90 degrees, so the waves open to the right, away from the
  // cone.
  Arc(s, {66, 64}, 22, 45, 135, 9, kWhite);
  Arc(s, {66, 64}, 42, 45, 135, 9, kWhite);
}

void PaintSoundOff(Sprite& s) {
  PaintSpeaker(s);
  paint::FillCapsule(s, {80, 46}, {112, 82}, 6, kWhite);
  paint::FillCapsule(s, {80, 82}, {112, 46}, 6, kWhite);
}

void PaintClose(Sprite& s) {
  paint::FillCapsule(s, {32, 32}, {96, 96}, 10, kWhite);
  paint::FillCapsule(s, {32, 96}, {96, 32}, 10, kWhite);
}

// Indexed by Icon.
constexpr Painter kPainters[] = {PaintPlay,  PaintRestart, PaintSettings, PaintLeaderboard, PaintUpgrade,
                                 PaintShop,  PaintRate,    PaintShare,    PaintGift,        PaintVideo,
                                 PaintSoundOn, PaintSoundOff, PaintClose};
// Taken from the table, so the table must keep one painter for each Icon, in the enum's order. An
// enumerator added without a painter would index past the end of the sprite array.
constexpr std::size_t kIconCount = std::size(kPainters);

SpritePtr PaintIcon(Painter painter) {
  auto sprite = Sprite::Make("ui-icon", kIconPixels, kIconPixels, {1, 1});
  painter(*sprite);
  paint::BleedEdges(*sprite);
  return sprite;
}

using SizedCache = std::map<std::pair<int, int>, SpritePtr>;

// Returns the cached sprite for this size, or paints it first. The key holds just the width and
// height, not the name or the painter, so two kinds of picture must not share a cache. The slot is
// filled last: if painting throws, it stays null and the next call tries again.
SpritePtr Sized(SizedCache& cache, const char* name, int w, int h, const std::function<void(Sprite&)>& paint) {
  SpritePtr& slot = cache[{w, h}];
  if (!slot) {
    auto sprite = Sprite::Make(name, w, h, {1, 1});
    paint(*sprite);
    paint::BleedEdges(*sprite);
    slot = sprite;
  }
  return slot;
}

constexpr int kSunburstFrames = 12;
constexpr int kSunburstRays = 12;
constexpr int kSunburstPixels = 400;

SpritePtr PaintSunburst(float turnDegrees) {
  auto s = Sprite::Make("sunburst", kSunburstPixels, kSunburstPixels, {1, 1});
  const float half = kSunburstPixels * 0.5f;
  const Vec2 c{half, half};
  const Color ray{1.0f, 0.86f, 0.35f, 0.55f};
  // Each ray takes 45% of its share of the circle: 360 / 12 * 0.45 = 13.5 degrees, which leaves
  // gaps of 16.5.
  const float width = 360.0f / kSunburstRays * 0.45f;
  for (int i = 0; i < kSunburstRays; ++i) {
    const float a = turnDegrees + 360.0f * i / kSunburstRays;
    const std::array<Vec2, 3> wedge = {c, OnCircle(c, half, a - width * 0.5f), OnCircle(c, half, a + width * 0.5f)};
    paint::FillPolygon(*s, wedge, ray);
  }
  // The rays fade out towards the rim: scale every pixel's alpha by its distance.
  for (int y = 0; y < kSunburstPixels; ++y) {
    for (int x = 0; x < kSunburstPixels; ++x) {
      const float d = Vec2{x + 0.5f - half, y + 0.5f - half}.Length() / half;
      std::uint8_t& alpha = s->rgba[(static_cast<std::size_t>(y) * kSunburstPixels + x) * 4 + 3];
      // The factor is squared, so the fade is steep near the centre: halfway out, an alpha of 140
      // drops to 35. From the rim outwards the clamp makes it 0, which also clears the corners.
      alpha = static_cast<std::uint8_t>(alpha * Clamp01(1.0f - d) * Clamp01(1.0f - d));
    }
  }
  // Added after the fade, which would otherwise dim the glow as well.
  paint::GlowDot(*s, c, half * 0.55f, Color{1.0f, 0.92f, 0.55f, 0.85f});
  paint::BleedEdges(*s);
  return s;
}

}  // namespace

SpritePtr IconSprite(Icon icon) {
  // The first request for one icon paints the whole set.
  static const std::array<SpritePtr, kIconCount> icons = [] {
    std::array<SpritePtr, kIconCount> out;
    for (std::size_t i = 0; i < kIconCount; ++i) out[i] = PaintIcon(kPainters[i]);
    return out;
  }();
  return icons[static_cast<std::size_t>(icon)];
}

SpritePtr ShipIcon() {
  // Builds the skin list once and keeps the first sprite, so the list must not be empty.
  static const SpritePtr ship = MakeShipSkins().front().sprite;
  return ship;
}

std::vector<SpritePtr> SunburstFrames() {
  static const std::vector<SpritePtr> frames = [] {
    std::vector<SpritePtr> out;
    const float period = 360.0f / kSunburstRays;
    // The burst looks the same after 30 degrees, one ray's share. Twelve frames therefore step by
    // 2.5 degrees, from 0 to 27.5, and the step back to the first frame is as large as the others,
    // so the loop has no jump.
    for (int i = 0; i < kSunburstFrames; ++i) out.push_back(PaintSunburst(period * i / kSunburstFrames));
    return out;
  }();
  return frames;
}

SpritePtr PicturePlaceholder() {
  static const SpritePtr sprite = [] {
    // The same 9:16 shape as the 360 x 640 screenshot area it fills, so it isn't distorted there.
    constexpr int w = 270, h = 480;
    auto s = Sprite::Make("picture-placeholder", w, h, {1, 1});
    paint::FillRoundedRect(*s, {0, 0, w, h}, 18,
                           paint::Paint::Vertical(Color::Rgb(0x26306e), Color::Rgb(0x121a40), 0, h));
    // A landscape: a sun over two hills, dim, in the middle of the frame.
    const Color hill = Color::Rgb(0x3a4690);
    paint::FillCircle(*s, {170, 190}, 26, Color::Rgb(0x5d6bc4));
    const std::array<Vec2, 3> back = {Vec2{120, 300}, Vec2{190, 220}, Vec2{250, 300}};
    const std::array<Vec2, 3> front = {Vec2{30, 300}, Vec2{110, 200}, Vec2{190, 300}};
    // The lighter back hill goes first, because the front one overlaps it between x 120 and 190.
    paint::FillPolygon(*s, back, paint::Lighter(hill, 0.1f));
    paint::FillPolygon(*s, front, hill);
    paint::BleedEdges(*s);
    return SpritePtr(s);
  }();
  return sprite;
}

SpritePtr BarTrack(int width, int height) {
  static SizedCache cache;
  return Sized(cache, "bar-track", width, height, [w = static_cast<float>(width), h = static_cast<float>(height)](
                                                       Sprite& s) {
    // A corner radius of half the height makes the ends full half circles.
    paint::FillRoundedRect(s, {0, 0, w, h}, h * 0.5f, Color::Rgb(0x0b1030, 0.9f));
  });
}

SpritePtr BarFill(int width, int height) {
  static SizedCache cache;
  return Sized(cache, "bar-fill", width, height, [w = static_cast<float>(width), h = static_cast<float>(height)](
                                                      Sprite& s) {
    // Inset by 4 on each side, so a track of the same size shows as a border around it.
    paint::FillRoundedRect(s, {4, 4, w - 8, h - 8}, (h - 8) * 0.5f,
                           paint::Paint::Vertical(Color::Rgb(0xffe27a), Color::Rgb(0xf77f00), 4, h - 4));
    // A pale gloss on the upper part. It is 28 narrower than the sprite, so the width must be more
    // than 28.
    paint::FillRoundedRect(s, {14, 8, w - 28, (h - 8) * 0.35f}, (h - 8) * 0.2f, Color{1, 1, 1, 0.35f});
  });
}

SpritePtr CountBubble() {
  static const SpritePtr sprite = [] {
    auto s = Sprite::Make("count-bubble", 96, 96, {1, 1});
    // The dark disc is 6 larger in radius than the red one over it, which leaves a dark outline.
    paint::FillCircle(*s, {48, 48}, 46, Color::Rgb(0x0b1030));
    paint::FillCircle(*s, {48, 48}, 40, Color::Rgb(0xe63946));
    paint::BleedEdges(*s);
    return SpritePtr(s);
  }();
  return sprite;
}

SpritePtr FrameRim(int width, int height) {
  static SizedCache cache;
  return Sized(cache, "frame-rim", width, height, [w = static_cast<float>(width), h = static_cast<float>(height)](
                                                      Sprite& s) {
    constexpr float kRim = 8;
    // The corner radius and the rim width belong together. The hole has square corners, and at
    // radius 22 about 2 pixels of rim remain on the diagonal; above roughly 27 the hole would
    // break through the corners.
    paint::FillRoundedRect(s, {0, 0, w, h}, 22, Color{1, 1, 1, 0.9f});
    // Punch the inside back out: the screenshot shows through.
    for (int y = static_cast<int>(kRim); y < static_cast<int>(h - kRim); ++y) {
      for (int x = static_cast<int>(kRim); x < static_cast<int>(w - kRim); ++x) {
        std::uint8_t* p = &s.rgba[(static_cast<std::size_t>(y) * s.width + x) * 4];
        // Transparent pixels stay white, so smoothing across the inner edge doesn't darken the
        // rim.
        p[0] = p[1] = p[2] = 255;
        p[3] = 0;
      }
    }
  });
}

}  // namespace nf::ui_art
