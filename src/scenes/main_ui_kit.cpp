// The main scene's UI pieces: buttons with icons, tiles, backdrops and groups.
#include "scenes/main_ui_kit.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "platform/scene.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "ui/ui_manager.hpp"

namespace nf::main_ui {
namespace {

// Width of one bold character per unit of font size, roughly.
constexpr float kCharWidth = 0.66f;

}  // namespace

// The handlers keep a plain pointer to `ui`, so the manager must outlive the button's clicks.
// Operations that take an argument don't fit this signature; the restart button adds its handlers
// by hand for that reason.
void OnClick(UIButton& button, UIManager& ui, void (UIManager::*operation)(), bool withSound) {
  UIManager* target = &ui;
  if (withSound) button.onClick.Add([target] { target->PlayButtonSound(); });
  button.onClick.Add([target, operation] { (target->*operation)(); });
}

SceneObject& Group(Scene& scene, SceneObject& parent, const char* name, const Spot& spot) {
  SceneObject& group = scene.CreateObject(name, &parent);
  kit::Place(group, spot);
  return group;
}

SceneObject& Layer(Scene& scene, const char* name) { return kit::Screen(scene, name); }

UIImage& Backdrop(Scene& scene, SceneObject& parent, Color color, bool catchesTaps, const char* name) {
  SceneObject& object = scene.CreateObject(name, &parent);
  kit::Fill(object);
  UIImage& image = object.AddComponent<UIImage>();
  image.color = color;
  image.raycastTarget = catchesTaps;
  return image;
}

// Finds the label by its child name, so renaming that child breaks the layout helpers here. The
// assert is gone in NDEBUG builds; pass only buttons that have it.
UIText& CaptionOf(UIButton& button) {
  SceneObject* text = button.Object().FindChild("Text");
  assert(text && "CaptionOf: a kit button carries its label on the child \"Text\"");
  return *text->GetComponent<UIText>();
}

UIButton& IconButton(Scene& scene, SceneObject& parent, const char* name, const char* caption, SpritePtr icon,
                     const Spot& spot, Color face, CaptionFit fit) {
  UIButton& button = kit::Button(scene, parent, name, caption, spot, face);
  UIText& label = CaptionOf(button);
  if (fit.fontSize > 0) label.fontSize = fit.fontSize;
  const float side = std::min(spot.size.y * 0.56f, 96.0f);
  // A caption that changes at run time needs `longestChars`, because the layout is worked out
  // once, here.
  const int chars = fit.longestChars >= 0 ? fit.longestChars : static_cast<int>(std::strlen(caption));
  // The bold capitals run about two thirds of the font size wide.
  const float gap = chars > 0 ? side * 0.3f : 0;
  // The cap keeps 20 units free at each side of the face. For "RESTART" at size 76 on a 640 x 180
  // button: icon 96, gap 28.8, text 7 * 76 * 0.66 = 351, in all 476, so the icon's centre lies at
  // -190 and the caption's at 62. With no caption, gap and text are 0 and the icon is centred.
  const float text = std::min(static_cast<float>(chars) * label.fontSize * kCharWidth, spot.size.x - side - gap - 40);
  const float total = side + gap + text;
  const float iconX = -total * 0.5f + side * 0.5f;
  kit::Icon(scene, button.Object(), "Icon", std::move(icon), {{0.5f, 0.5f}, {side, side}, {iconX, 0}});
  UIRect& rect = *label.Object().GetComponent<UIRect>();
  // The extra 24 gives some slack, as the text width is an estimate.
  rect.sizeDelta = {text + 24, spot.size.y};
  rect.anchoredPosition = {iconX + side * 0.5f + gap + text * 0.5f, 0};
  return button;
}

// Needs a button with an "Icon" child, such as IconButton makes, and replaces the positions
// computed there. The caption keeps its height.
void ThreePartRow(UIButton& button, float iconX, float captionX, float captionWidth, UIImage& extra, float extraX) {
  button.Object().FindChild("Icon")->GetComponent<UIRect>()->anchoredPosition = {iconX, 0};
  UIRect& caption = *CaptionOf(button).Object().GetComponent<UIRect>();
  caption.anchoredPosition = {captionX, 0};
  caption.sizeDelta.x = captionWidth;
  UIRect& second = *extra.GetComponent<UIRect>();
  // Anchored to the centre whatever its earlier spot, so that `extraX` counts from there.
  second.anchorMin = second.anchorMax = {0.5f, 0.5f};
  second.anchoredPosition = {extraX, 0};
}

UIButton& TileButton(Scene& scene, SceneObject& parent, const char* name, const char* caption, SpritePtr icon,
                     const Spot& spot, Color face) {
  UIButton& button = kit::Button(scene, parent, name, "", spot, face);
  const float side = spot.size.y * 0.6f;
  kit::Icon(scene, button.Object(), "Icon", std::move(icon), {{0.5f, 0.5f}, {side, side}, {0, 0}});
  UIText& label = CaptionOf(button);
  label.text = caption;
  label.fontSize = 34;
  label.outline = 3;
  UIRect& rect = *label.Object().GetComponent<UIRect>();
  // Hung from the middle of the bottom edge: centred 30 below it and 44 high, the caption covers 8
  // to 52 units under the face, and rows of tiles must leave that room.
  rect.anchorMin = rect.anchorMax = {0.5f, 0};
  rect.sizeDelta = {spot.size.x + 40, 44};
  rect.anchoredPosition = {0, -30};
  return button;
}

}  // namespace nf::main_ui
