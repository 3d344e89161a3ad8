// The drag lesson's finger and arrow: white with a dark edge, so they read on
// the night sky and over the balls alike.
#include "scenes/art/hint_art.hpp"

#include <array>

#include "scenes/art/canvas.hpp"

namespace nf::art {
namespace {

constexpr float kPixelsPerUnit = 160;
constexpr Color kInk{1, 1, 1, 0.92f};
constexpr Color kEdge{0.05f, 0.06f, 0.16f, 0.6f};

// The finger's tip sits this far below the sprite's top edge.
constexpr float kTipInset = 0.12f;

void Hand(Canvas& c, const paint::Paint& ink, float grow) {
  const float top = kHintFingerSize.y * 0.5f - kTipInset;
  // Index finger up, the palm below it, the curled fingers and the thumb.
  c.Capsule(Vec2{0, top - 0.02f}, Vec2{0, -0.05f}, 0.11f + grow, ink);
  c.RoundedRect(Vec2{0.08f, -0.3f}, {0.5f + 2 * grow, 0.42f + 2 * grow}, 0.16f + grow, ink);
  for (float x : {0.1f, 0.24f}) c.Circle(Vec2{x, -0.06f}, 0.09f + grow, ink);
  c.Capsule(Vec2{-0.2f, -0.12f}, Vec2{-0.3f, 0.02f}, 0.075f + grow, ink);
  c.Capsule(Vec2{0.02f, -0.5f}, Vec2{0.12f, -0.5f}, 0.12f + grow, ink);
}

SpritePtr PaintFinger() {
  Canvas c("HintFinger", kHintFingerSize, kPixelsPerUnit);
  const float tipY = kHintFingerSize.y * 0.5f - kTipInset;
  c.Ring({0, tipY}, 0.1f, 0.025f, Color{1, 1, 1, 0.7f});
  c.Shadow({0.05f, -0.22f}, {0.32f, 0.4f}, 0.6f, Color{0, 0, 0.05f, 0.35f});
  Hand(c, kEdge, 0.03f);
  Hand(c, c.Vertical(Color{1, 1, 1, 0.95f}, Color{0.82f, 0.86f, 0.95f, 0.95f}, tipY, -0.6f), 0);
  // Pivot on the fingertip: (0.5, top minus the inset) of the sprite.
  return c.Done({0.5f, 1 - kTipInset / kHintFingerSize.y});
}

void Arrow(Canvas& c, const paint::Paint& ink, float grow) {
  const float half = kHintArrowSize.x * 0.5f - 0.05f, head = 0.32f + grow, shaft = 0.06f + grow;
  c.Capsule({-half + head, 0}, {half - head, 0}, shaft, ink);
  for (float side : {-1.0f, 1.0f}) {
    const std::array<Vec2, 3> tip = {{{side * (half + grow), 0},
                                      {side * (half - head), head * 0.75f},
                                      {side * (half - head), -head * 0.75f}}};
    c.Polygon(tip, ink);
  }
}

SpritePtr PaintArrow() {
  Canvas c("HintArrow", kHintArrowSize, kPixelsPerUnit);
  c.GlowCapsule({-1.6f, 0}, {1.6f, 0}, 0.28f, Color{0.6f, 0.8f, 1, 0.35f});
  Arrow(c, kEdge, 0.025f);
  Arrow(c, kInk, 0);
  return c.Done();
}

}  // namespace

SpritePtr HintFingerSprite() {
  static const SpritePtr sprite = PaintFinger();
  return sprite;
}

SpritePtr HintArrowSprite() {
  static const SpritePtr sprite = PaintArrow();
  return sprite;
}

}  // namespace nf::art
