// The UI event system: the hierarchy walk that orders, hits and draws UI
// elements, and the press / release rules of buttons.
#include "platform/ui_system.hpp"

#include <algorithm>

#include "platform/draw_context.hpp"
#include "platform/input.hpp"
#include "platform/render_system.hpp"
#include "platform/scene.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_raw_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "platform/world.hpp"

namespace nf {
namespace {

UIButton* LiveButton(const SceneObject& object) {
  UIButton* button = object.GetComponent<UIButton>();
  return button && button->IsActiveAndEnabled() ? button : nullptr;
}

// `object` is `root` or lies somewhere under it.
bool Within(const SceneObject& object, const SceneObject& root) {
  for (const SceneObject* o = &object; o; o = o->Parent()) {
    if (o == &root) return true;
  }
  return false;
}

}  // namespace

bool CatchesPointer(const SceneObject& object) {
  for (const auto& c : object.Components()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (const auto* image = dynamic_cast<const UIImage*>(c.get()); image && image->raycastTarget) return true;
    if (const auto* raw = dynamic_cast<const UIRawImage*>(c.get()); raw && raw->raycastTarget) return true;
    if (dynamic_cast<const UIButton*>(c.get())) return true;
  }
  return false;
}

UiSystem::UiSystem(World& world) : world_(world) {
  rects_.reserve(256);
  roots_.reserve(16);
  stack_.reserve(64);
  order_.reserve(256);
  // The world makes its renderer before this system and drops it after.
  world_.Render().drawUi = [this](DrawContext& ctx) { Draw(ctx); };
}

UiSystem::~UiSystem() { world_.Render().drawUi = nullptr; }

void UiSystem::Register(UIRect& rect) { rects_.push_back(&rect); }

void UiSystem::Unregister(UIRect& rect) {
  std::erase(rects_, &rect);
  if (selected_ == &rect.Object()) selected_ = nullptr;
}

void UiSystem::Forget(UIButton& button) {
  if (pressed_ == &button) pressed_ = nullptr;
  if (selected_ == &button.Object()) selected_ = nullptr;
}

void UiSystem::CollectRoots() const {
  roots_.clear();
  for (const UIRect* rect : rects_) {
    SceneObject* top = &rect->Object();
    while (top->Parent()) top = top->Parent();
    const bool known = std::any_of(roots_.begin(), roots_.end(), [&](const Root& r) { return r.object == top; });
    if (known) continue;
    const Scene& scene = top->GetScene();
    const bool active = world_.HasActiveScene() && &scene == &world_.ActiveScene();
    const auto& objects = scene.Objects();
    const auto at = std::find_if(objects.begin(), objects.end(), [&](const auto& o) { return o.get() == top; });
    roots_.push_back({active ? 0 : 1, static_cast<std::size_t>(at - objects.begin()), top});
  }
  std::sort(roots_.begin(), roots_.end(), [](const Root& a, const Root& b) {
    return a.rank != b.rank ? a.rank < b.rank : a.index < b.index;
  });
}

void UiSystem::WalkFrom(SceneObject& root, const ScreenRect& screen, float scale) const {
  stack_.clear();
  stack_.push_back({&root, screen});
  while (!stack_.empty()) {
    const Pending next = stack_.back();
    stack_.pop_back();
    const SceneObject& object = *next.object;
    if (!object.ActiveSelf() || object.Destroyed()) continue;
    // Children of an object without a UIRect lay out on the whole screen.
    ScreenRect inner = screen;
    if (UIRect* rect = object.GetComponent<UIRect>()) {
      inner = rect->LayoutIn(next.parent, scale);
      if (rect->IsActiveAndEnabled()) order_.push_back({rect, inner});
    }
    const auto& children = object.Children();
    for (std::size_t i = children.size(); i-- > 0;) stack_.push_back({children[i], inner});
  }
}

void UiSystem::BuildOrder() const {
  order_.clear();
  if (rects_.empty()) return;
  CollectRoots();
  const ScreenSize& size = world_.screen;
  const ScreenRect screen{0, 0, static_cast<float>(size.width), static_cast<float>(size.height)};
  const float scale = UiScaleFactor(size.width, size.height);
  for (const Root& root : roots_) WalkFrom(*root.object, screen, scale);
}

void UiSystem::RaycastAll(Vec2 screenPoint, std::vector<SceneObject*>& out) const {
  out.clear();
  BuildOrder();
  for (std::size_t i = order_.size(); i-- > 0;) {
    SceneObject& object = order_[i].rect->Object();
    if (order_[i].px.Contains(screenPoint) && CatchesPointer(object)) out.push_back(&object);
  }
}

SceneObject* UiSystem::TopHit(Vec2 point) const {
  BuildOrder();
  for (std::size_t i = order_.size(); i-- > 0;) {
    SceneObject& object = order_[i].rect->Object();
    if (order_[i].px.Contains(point) && CatchesPointer(object)) return &object;
  }
  return nullptr;
}

bool UiSystem::IsUncoveredAt(const SceneObject& element, Vec2 point) const {
  BuildOrder();
  for (std::size_t i = order_.size(); i-- > 0;) {
    const SceneObject& object = order_[i].rect->Object();
    if (&object == &element) return true;
    const bool covers = order_[i].px.Contains(point) && CatchesPointer(object) && !Within(object, element);
    if (covers) return false;
  }
  return false;
}

bool UiSystem::IsPointerOverUi(Vec2 screenPoint) const { return TopHit(screenPoint) != nullptr; }

UIButton* UiSystem::ButtonAt(Vec2 point) const {
  // A hit on a button's label or icon belongs to the button above it.
  for (const SceneObject* o = TopHit(point); o; o = o->Parent()) {
    if (UIButton* button = LiveButton(*o)) return button;
  }
  return nullptr;
}

void UiSystem::HandlePointer(const Input& input) {
  if (input.PointerDown()) Press(input.PointerPosition());
  if (input.PointerHeld() || input.PointerUp()) CancelClickOnceDragged(input.PointerPosition());
  if (input.PointerUp()) ReleaseAt(input.PointerPosition());
}

void UiSystem::AllowDragOfPress(float slopPx) { dragSlopPx_ = slopPx; }

// A dragged element follows the pointer, so a release would find it under
// the pointer and click it: a weapon button moved across the HUD would
// launch its weapon. Once the press has travelled, it is a drag for good.
void UiSystem::CancelClickOnceDragged(Vec2 point) {
  if (!pressed_ || dragSlopPx_ < 0) return;
  const Vec2 travel = point - pressPoint_;
  if (travel.x * travel.x + travel.y * travel.y <= dragSlopPx_ * dragSlopPx_) return;
  pressed_->pressed_ = false;
  pressed_ = nullptr;
}

void UiSystem::Press(Vec2 point) {
  if (pressed_) pressed_->pressed_ = false;
  pressPoint_ = point;
  dragSlopPx_ = -1;
  pressed_ = ButtonAt(point);
  // A disabled button holds the press (it still blocks the play field) but
  // is never selected.
  selected_ = pressed_ && pressed_->interactable ? &pressed_->Object() : nullptr;
  if (pressed_) pressed_->pressed_ = true;
}

void UiSystem::ReleaseAt(Vec2 point) {
  UIButton* button = pressed_;
  if (!button) return;
  pressed_ = nullptr;
  button->pressed_ = false;
  // Interactable is read now, not at the press: the screen may have
  // recomputed it meanwhile.
  if (button->interactable && button->IsActiveAndEnabled() && ButtonAt(point) == button) {
    button->onClick.Invoke();
  }
}

SceneObject* UiSystem::FindByName(std::string_view name) const {
  BuildOrder();
  for (const Placed& placed : order_) {
    if (placed.rect->Object().Name() == name) return &placed.rect->Object();
  }
  return nullptr;
}

void UiSystem::Draw(DrawContext& ctx) const {
  BuildOrder();
  const float scale = UiScaleFactor(world_.screen.width, world_.screen.height);
  for (const Placed& placed : order_) DrawElement(ctx, placed, scale);
}

void UiSystem::DrawElement(DrawContext& ctx, const Placed& placed, float scale) const {
  const SceneObject& object = placed.rect->Object();
  const UIButton* button = LiveButton(object);
  const UIImage* target = button ? button->TargetImage() : nullptr;
  // Components draw in the order they were added: a later one is on top.
  for (const auto& c : object.Components()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (const auto* image = dynamic_cast<const UIImage*>(c.get())) {
      if (image == target) {
        image->Draw(ctx, button->ShapeFor(placed.px), button->TintFor(image->color));
      } else {
        image->Draw(ctx, placed.px, image->color);
      }
    } else if (const auto* raw = dynamic_cast<const UIRawImage*>(c.get())) {
      raw->Draw(ctx, placed.px);
    } else if (const auto* text = dynamic_cast<const UIText*>(c.get())) {
      text->Draw(ctx, placed.px, scale);
    }
  }
}

}  // namespace nf
