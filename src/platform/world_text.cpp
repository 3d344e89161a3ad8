// Drawing a world-space label: the height follows the object's scale and a
// draw-time pop, the text is put together from the text cache's glyphs.
#include "platform/world_text.hpp"

#include <algorithm>
#include <cmath>

#include "platform/camera.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"

namespace nf {
namespace {

// The pop eases back in a few whole steps rather than smoothly: a label
// beyond the glyph sets' characters goes through the label cache, where
// every drawn size is a separate entry rasterised anew.
constexpr float kPopSteps = 3;
// Below this the label is unreadable anyway and not worth a cache entry.
constexpr float kMinPixelHeight = 3;

}  // namespace

void WorldText::Pop(float peak, float seconds) {
  popStart_ = GetWorld().time.Now();
  popPeak_ = peak;
  popSeconds_ = seconds;
}

float WorldText::PopScale() const {
  if (popStart_ < 0 || popSeconds_ <= 0) return 1;
  const float elapsed = static_cast<float>(GetWorld().time.Now() - popStart_);
  const float left = 1 - elapsed / popSeconds_;
  if (left <= 0) return 1;
  return 1 + (popPeak_ - 1) * std::ceil(left * kPopSteps) / kPopSteps;
}

float WorldText::PixelHeight(const Camera& camera) const {
  const Vec2 lossy = GetTransform().LossyScale();
  const float scale = std::max(std::fabs(lossy.x), std::fabs(lossy.y));
  return worldHeight * scale * drawScale * PopScale() / camera.UnitsPerPixel();
}

void WorldText::Draw(DrawContext& ctx, const Camera& camera) {
  if (text.empty() || color.a <= 0) return;
  const float pixels = PixelHeight(camera);
  if (pixels < kMinPixelHeight) return;
  const Vec3 at = camera.WorldToScreenPoint(GetTransform().Position());
  // Off screen: skip before the cache is asked (a generous reach, the label's
  // width is only known once it is rasterised).
  const float reach = pixels * (static_cast<float>(text.size()) + 1);
  const ScreenSize& screen = GetWorld().screen;
  if (at.x + reach < 0 || at.y + reach < 0 || at.x - reach > screen.width || at.y - reach > screen.height) return;

  // From cached glyphs: a ball's every size and pop step costs no
  // rasterising. The pop enlarges the label of the object's size.
  const float pop = PopScale();
  TextStyle style;
  style.pixelSize = pixels / pop;
  style.color = color;
  style.align = TextAlign::Center;
  style.outline = style.pixelSize * outlineShare;
  style.outlineColor = outlineColor;
  ctx.DrawScaledText(text, {at.x, at.y}, style, pop);
}

// A label is at its largest at its object's full scale; pops draw from the
// glyphs of that size, so the steps up to it are all it will ever draw from.
void WorldText::PrepareGlyphs() {
  const Camera* camera = GetWorld().MainCamera();
  if (!camera || outlineShare < 0) return;
  GetWorld().Render().PrepareScaledText(PixelHeight(*camera), outlineShare);
}

void WorldText::OnCreate() { PrepareGlyphs(); }
void WorldText::OnReserve() { PrepareGlyphs(); }
void WorldText::OnEnable() { GetWorld().Render().Add(*this); }
void WorldText::OnDisable() { GetWorld().Render().Remove(*this); }

}  // namespace nf
