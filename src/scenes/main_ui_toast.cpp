// The toast: one pill under the coin counter, over every screen, that tells
// what a tap has done where nothing else on screen shows it (a free weapon
// paid, a screenshot saved).
#include "platform/scene.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "scenes/main_ui_kit.hpp"
#include "scenes/main_ui_parts.hpp"
#include "ui/toast.hpp"
#include "ui/ui_manager.hpp"

namespace nf::main_ui {
namespace {

constexpr Vec2 kSize{1000, 100};
constexpr float kCentreY = 1725;
constexpr float kFontSize = 44;

}  // namespace

void BuildToast(Scene& scene, UIManager& ui) {
  SceneObject& layer = Layer(scene, "ToastLayer");
  SceneObject& pill = Group(scene, layer, "Toast", At(540, kCentreY, kSize.x, kSize.y));
  UIImage& face = pill.AddComponent<UIImage>();
  kit::PaintOnShow(face, kit::CardFace, kSize);
  // A message only tells: taps go to what lies below.
  face.raycastTarget = false;
  UIText& label = kit::Label(scene, pill, "ToastMessage", "", kFontSize, {{0.5f, 0.5f}, {kSize.x - 60, kSize.y}, {}});
  kit::FitWidth(label, kSize.x - 60);
  Toast& toast = pill.AddComponent<Toast>();
  toast.face = &face;
  toast.label = &label;
  toast.faceAlpha = face.color.a;
  ui.toast = &toast;
  pill.SetActive(false);
}

}  // namespace nf::main_ui
