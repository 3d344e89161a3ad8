// Each ship is drawn in world units around its centre (y up) and mapped to
// the sprite's pixels, so the outline and the drawing share one frame.
#include "scenes/art/ship_art.hpp"

#include <array>
#include <cmath>
#include <span>

#include "platform/sprite_painter.hpp"

namespace nf {
namespace {

// Pen::Len scales by this value, while Pen::Px scales by the sprite's own width and height. The
// two agree only because MakeShipSkins makes the sprite 1.6 * 100 = 160 pixels square.
constexpr int kPixelsPerUnit = 100;
constexpr float kPi = 3.14159265358979f;

// Draws in world units onto a square sprite centred on its pivot.
class Pen {
 public:
  // Keeps a reference and no ownership, so the sprite must outlive the pen.
  explicit Pen(Sprite& sprite) : sprite_(sprite) {}

  // Pixel rows count downwards, so y is flipped. On 160 pixels the centre lands on (80, 80) and
  // Arrow's nose, at y 0.78, on row 2. Anything more than 0.8 units from the centre along an axis
  // falls outside the sprite.
  Vec2 Px(Vec2 w) const {
    return {(w.x / kShipWorldSize + 0.5f) * sprite_.width, (0.5f - w.y / kShipWorldSize) * sprite_.height};
  }
  float Len(float w) const { return w * kPixelsPerUnit; }

  // Only the heights matter here, so x is passed as 0. Both limits are world heights; the higher
  // one becomes the smaller pixel row.
  paint::Paint Vertical(Color top, Color bottom, float topY, float bottomY) const {
    return paint::Paint::Vertical(top, bottom, Px({0, topY}).y, Px({0, bottomY}).y);
  }
  paint::Paint Radial(Color inner, Color outer, Vec2 center, float radius) const {
    return paint::Paint::Radial(inner, outer, Px(center), Len(radius));
  }

  template <std::size_t N>
  void Polygon(const std::array<Vec2, N>& points, const paint::Paint& p) {
    std::array<Vec2, N> px;
    for (std::size_t i = 0; i < N; ++i) px[i] = Px(points[i]);
    paint::FillPolygon(sprite_, std::span<const Vec2>(px), p);
  }
  // Built as a polygon with a corner every 9 degrees. On the saucer's half width of 78 pixels the
  // flat sides fall short of the true curve by about a quarter of a pixel.
  void Ellipse(Vec2 center, Vec2 radii, const paint::Paint& p) {
    std::array<Vec2, 40> points;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / points.size();
      points[i] = center + Vec2{radii.x * std::cos(a), radii.y * std::sin(a)};
    }
    Polygon(points, p);
  }
  void Capsule(Vec2 a, Vec2 b, float radius, const paint::Paint& p) {
    paint::FillCapsule(sprite_, Px(a), Px(b), Len(radius), p);
  }
  void Circle(Vec2 center, float radius, const paint::Paint& p) {
    paint::FillCircle(sprite_, Px(center), Len(radius), p);
  }
  void Glow(Vec2 center, float radius, Color c) { paint::GlowDot(sprite_, Px(center), Len(radius), c); }

 private:
  Sprite& sprite_;
};

// A glass canopy with the light on its upper left: the cockpit highlight.
void Canopy(Pen& pen, Vec2 a, Vec2 b, float radius, Color glass) {
  // The dark frame goes down first; the glass then covers its middle and leaves a rim a quarter of
  // the radius wide.
  pen.Capsule(a, b, radius * 1.25f, paint::Darker(glass, 0.6f));
  // The ends may come in either order, because the light is placed from the upper one.
  const Vec2 top = a.y > b.y ? a : b;
  pen.Capsule(a, b, radius, pen.Radial(paint::Lighter(glass, 0.7f), paint::Darker(glass, 0.35f), top, radius * 3));
  // The glint reaches about 1.06 radii from the upper end, so it stays inside the 1.25 radii of
  // the frame.
  pen.Glow(top + Vec2{-radius * 0.35f, -radius * 0.1f}, radius * 0.7f, Color{1, 1, 1, 0.9f});
}

// The glow is a little smaller than the disc and painted over it, which leaves a dark lip around
// the fire.
void Nozzle(Pen& pen, Vec2 at, float radius) {
  pen.Circle(at, radius, Color::Rgb(0x2a2f3a));
  pen.Glow(at, radius * 0.9f, Color::Rgb(0xffb347, 0.95f));
}

// Painted back to front: hull, spine, nozzle, canopy. Recipes keeps a separate collider outline
// for this shape, so a moved outer corner has to be moved there too.
void DrawArrow(Pen& pen) {
  const Color hull = Color::Rgb(0x3fb8ff);
  const std::array<Vec2, 11> body = {{{0, 0.78f}, {0.16f, 0.2f}, {0.62f, -0.48f}, {0.52f, -0.64f}, {0.16f, -0.44f},
                                      {0.12f, -0.62f}, {-0.12f, -0.62f}, {-0.16f, -0.44f}, {-0.52f, -0.64f},
                                      {-0.62f, -0.48f}, {-0.16f, 0.2f}}};
  pen.Polygon(body, pen.Vertical(paint::Lighter(hull, 0.35f), paint::Darker(hull, 0.45f), 0.78f, -0.64f));
  const std::array<Vec2, 4> spine = {{{0, 0.7f}, {0.05f, -0.5f}, {0, -0.58f}, {-0.05f, -0.5f}}};
  pen.Polygon(spine, paint::Darker(hull, 0.3f));
  Nozzle(pen, {0, -0.56f}, 0.07f);
  Canopy(pen, {0, 0.36f}, {0, 0.1f}, 0.075f, Color::Rgb(0x9ff3ff));
}

void DrawDelta(Pen& pen) {
  const Color hull = Color::Rgb(0xff7a3d);
  const std::array<Vec2, 9> wing = {{{0, 0.72f}, {0.78f, -0.52f}, {0.58f, -0.62f}, {0.2f, -0.48f}, {0.14f, -0.64f},
                                     {-0.14f, -0.64f}, {-0.2f, -0.48f}, {-0.58f, -0.62f}, {-0.78f, -0.52f}}};
  pen.Polygon(wing, pen.Vertical(paint::Lighter(hull, 0.3f), paint::Darker(hull, 0.4f), 0.72f, -0.64f));
  pen.Capsule({0, 0.5f}, {0, -0.5f}, 0.13f, pen.Vertical(paint::Lighter(hull, 0.5f), hull, 0.6f, -0.6f));
  const std::array<Vec2, 3> stripeL = {{{-0.2f, -0.2f}, {-0.62f, -0.5f}, {-0.28f, -0.36f}}};
  // The mirror image of stripeL with its last two corners swapped, so both stripes run around in
  // the same direction.
  const std::array<Vec2, 3> stripeR = {{{0.2f, -0.2f}, {0.28f, -0.36f}, {0.62f, -0.5f}}};
  pen.Polygon(stripeL, Color::Rgb(0xffe08a));
  pen.Polygon(stripeR, Color::Rgb(0xffe08a));
  Nozzle(pen, {-0.07f, -0.56f}, 0.05f);
  Nozzle(pen, {0.07f, -0.56f}, 0.05f);
  Canopy(pen, {0, 0.3f}, {0, 0.06f}, 0.08f, Color::Rgb(0xfff1c2));
}

void DrawSaucer(Pen& pen) {
  const Color metal = Color::Rgb(0xb58cff);
  // The canopy comes first here, unlike on the other ships: the hull, whose top is at -0.1 + 0.26
  // = 0.16, then hides the lower part and leaves a dome.
  Canopy(pen, {0, 0.1f}, {0, 0.06f}, 0.22f, Color::Rgb(0x8fffd8));
  pen.Ellipse({0, -0.1f}, {0.78f, 0.26f},
              pen.Vertical(paint::Lighter(metal, 0.45f), paint::Darker(metal, 0.5f), 0.16f, -0.36f));
  pen.Ellipse({0, -0.14f}, {0.6f, 0.12f}, paint::Darker(metal, 0.25f));
  // Five lamps from x -0.48 to 0.48, within the dark band's half width of 0.6.
  for (int i = -2; i <= 2; ++i) pen.Glow({0.24f * i, -0.14f}, 0.07f, Color::Rgb(0xfff59a));
}

void DrawTwin(Pen& pen) {
  const Color hull = Color::Rgb(0x4fdc7a);
  // One gradient serves all three hulls, so equal heights get equal tones. It spans slightly more
  // than the outer hulls, which reach from 0.69 down to -0.65.
  const paint::Paint shade = pen.Vertical(paint::Lighter(hull, 0.35f), paint::Darker(hull, 0.45f), 0.72f, -0.68f);
  const std::array<Vec2, 4> wing = {{{-0.45f, 0.12f}, {0.45f, 0.12f}, {0.45f, -0.26f}, {-0.45f, -0.26f}}};
  // The wing's square ends lie on the centre lines of the outer hulls, which are painted
  // afterwards and cover them.
  pen.Polygon(wing, paint::Darker(hull, 0.3f));
  pen.Capsule({-0.45f, 0.52f}, {-0.45f, -0.48f}, 0.17f, shade);
  pen.Capsule({0.45f, 0.52f}, {0.45f, -0.48f}, 0.17f, shade);
  pen.Capsule({0, 0.3f}, {0, -0.2f}, 0.15f, shade);
  Nozzle(pen, {-0.45f, -0.56f}, 0.08f);
  Nozzle(pen, {0.45f, -0.56f}, 0.08f);
  Canopy(pen, {0, 0.28f}, {0, 0.04f}, 0.08f, Color::Rgb(0xd6ffb0));
}

struct SkinRecipe {
  const char* name;
  void (*draw)(Pen&);
  std::vector<Vec2> outline;  // the drawn silhouette's convex hull, simplified
};

// The order here is the order of the finished skins. Each outline runs counter-clockwise with y up
// and bridges the notches in the drawing, as between Arrow's wings and tail.
const std::array<SkinRecipe, 4>& Recipes() {
  static const std::array<SkinRecipe, 4> recipes = {{
      {"Arrow", DrawArrow, {{0, 0.78f}, {-0.62f, -0.48f}, {-0.52f, -0.64f}, {0.52f, -0.64f}, {0.62f, -0.48f}}},
      {"Delta", DrawDelta, {{0, 0.74f}, {-0.8f, -0.53f}, {-0.58f, -0.65f}, {0.58f, -0.65f}, {0.8f, -0.53f}}},
      {"Saucer", DrawSaucer,
       {{0.8f, -0.2f}, {0.8f, 0.0f}, {0.25f, 0.4f}, {-0.25f, 0.4f}, {-0.8f, 0.0f}, {-0.8f, -0.2f}, {-0.5f, -0.37f},
        {0.5f, -0.37f}}},
      {"Twin", DrawTwin,
       {{0.62f, 0.59f}, {0.52f, 0.69f}, {-0.52f, 0.69f}, {-0.62f, 0.59f}, {-0.62f, -0.55f}, {-0.52f, -0.65f},
        {0.52f, -0.65f}, {0.62f, -0.55f}}},
  }};
  return recipes;
}

}  // namespace

std::vector<ShipSkin> MakeShipSkins() {
  // Painted once and shared, as all drawn art is: the roster and the
  // character button each ask for the skins while the game starts.
  static const std::vector<ShipSkin> skins = [] {
    // The cast drops any fraction, so a new size or scale should multiply to a whole number of
    // pixels.
    constexpr int kPixels = static_cast<int>(kShipWorldSize * kPixelsPerUnit);
    std::vector<ShipSkin> out;
    for (const SkinRecipe& recipe : Recipes()) {
      auto sprite =
          Sprite::Make(std::string("Ship") + recipe.name, kPixels, kPixels, {kShipWorldSize, kShipWorldSize});
      Pen pen(*sprite);
      recipe.draw(pen);
      // Has to follow all drawing, since it works on the finished edge pixels, and precede the
      // push below, which moves the sprite pointer away.
      paint::BleedEdges(*sprite);
      out.push_back({recipe.name, std::move(sprite), recipe.outline});
    }
    return out;
  }();
  return skins;
}

}  // namespace nf
