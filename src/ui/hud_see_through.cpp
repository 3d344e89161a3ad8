// The HUD's fade over balls: each frame, every part's screen rect against the
// live balls' drawn bounds; alpha eases towards faded or clear. Reads the
// ball pool and the camera only; the HUD's layout never moves.
#include "ui/hud_see_through.hpp"

#include <algorithm>

#include "field/ball_controller.hpp"
#include "flow/game_manager.hpp"
#include "platform/camera.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "platform/world.hpp"

namespace nf {
namespace {

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

void HudSeeThrough::Add(UIRect& part) {
  Part entry;
  entry.rect = &part;
  std::vector<UIImage*> images;
  std::vector<UIText*> texts;
  part.Object().GetComponentsInChildren(images, true);
  part.Object().GetComponentsInChildren(texts, true);
  for (UIImage* image : images) entry.shapes.push_back({image, nullptr, image->color.a, 0});
  for (UIText* text : texts) entry.shapes.push_back({nullptr, text, text->color.a, text->outlineColor.a});
  parts_.push_back(std::move(entry));
}

float HudSeeThrough::AlphaOf(const UIRect& part) const {
  for (const Part& entry : parts_) {
    if (entry.rect == &part) return entry.alpha;
  }
  return 1;
}

void HudSeeThrough::OnFrame() {
  const float step = kFadeRate * GetWorld().time.Delta();
  for (Part& part : parts_) {
    const float target = BallBehind(part.rect->ScreenRectPx()) ? kFadedAlpha : 1.0f;
    part.alpha = part.alpha < target ? std::min(target, part.alpha + step) : std::max(target, part.alpha - step);
    Apply(part);
  }
}

void HudSeeThrough::OnDisable() {
  for (Part& part : parts_) {
    part.alpha = 1;
    Apply(part);
  }
}

bool HudSeeThrough::BallBehind(const ScreenRect& area) const {
  const Camera* camera = GetWorld().MainCamera();
  if (!GameManager::Instance || !camera) return false;
  for (const BallController* ball : GameManager::Instance->listBallControl) {
    if (!ball->Object().ActiveInHierarchy()) continue;
    const Bounds bounds = ball->spRender->WorldBounds();
    const Vec3 lo = camera->WorldToScreenPoint({bounds.Min().x, bounds.Min().y, 0});
    const Vec3 hi = camera->WorldToScreenPoint({bounds.Max().x, bounds.Max().y, 0});
    if (Overlap(area, {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y})) return true;
  }
  return false;
}

// Written every frame: the button's own label fade writes these alphas too.
void HudSeeThrough::Apply(Part& part) {
  for (Faded& shape : part.shapes) {
    if (shape.image) shape.image->color.a = shape.alpha * part.alpha;
    if (shape.text) {
      shape.text->color.a = shape.alpha * part.alpha;
      shape.text->outlineColor.a = shape.outlineAlpha * part.alpha;
    }
  }
}

}  // namespace nf
