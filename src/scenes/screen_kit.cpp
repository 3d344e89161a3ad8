// The menu screens' widgets and their painted faces.
#include "scenes/screen_kit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "ads/house_ad_network.hpp"
#include "platform/camera.hpp"
#include "platform/render_system.hpp"
#include "platform/scene.hpp"
#include "platform/sprite_painter.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "platform/world.hpp"
#include "progression/game_prefs.hpp"
#include "scenes/art/art.hpp"
#include "scenes/art/ship_art.hpp"
#include "scenes/first_show.hpp"
#include "services/service_registry.hpp"

namespace nf::kit {
namespace {

// The main scene's camera: the same sky at the same scale.
constexpr float kOrthographicSize = 8;
constexpr float kDisabledLabelAlpha = 0.5f;
constexpr Color kCardFill = Color::Rgb(0x161d45, 0.94f);
constexpr Color kCardRim = Color::Rgb(0x5b6bd6);

// Fades a button's labels while the button is not interactable: the face
// alone greys out, and white text on it would still invite a tap.
class ButtonLabelFade : public Component {
 public:
  UIButton* button = nullptr;

  // Collects the labels and their own alphas once. A label added later is not faded, and an alpha
  // changed later is overwritten by the next frame.
  void OnStart() override {
    button->Object().GetComponentsInChildren(labels_, true);
    for (const UIText* label : labels_) baseAlpha_.push_back(label->color.a);
  }
  void OnFrame() override {
    // The fade multiplies the recorded alpha, not the current one, so it does not build up over
    // frames: a label at 0.8 goes to 0.4 and returns to 0.8.
    const float fade = button->interactable ? 1.0f : kDisabledLabelAlpha;
    for (std::size_t i = 0; i < labels_.size(); ++i) labels_[i]->color.a = baseAlpha_[i] * fade;
  }

 private:
  // Runs parallel to baseAlpha_: the same index means the same label in both.
  std::vector<UIText*> labels_;
  std::vector<float> baseAlpha_;
};

// Shrinks a label's font when its text would run past `maxWidth`: a price of
// sixteen digits must still fit its button.
class TextFit : public Component {
 public:
  UIText* label = nullptr;
  float maxWidth = 0;
  // The full size that each frame starts from; the label's own fontSize is only the result, so
  // text that gets shorter grows back.
  float baseSize = 0;

  void OnFrame() override {
    // Bold digits and capitals are about two thirds of an em wide.
    const float estimate = static_cast<float>(label->text.size()) * 0.68f * baseSize;
    // Sixteen digits at size 64 are estimated at 16 * 0.68 * 64 = 696; in a width of 440 the font
    // becomes 64 * 440 / 696, about 40. Empty text gives an estimate of 0 and keeps the base size.
    // The length is counted in bytes, so a character of several bytes counts more than once.
    label->fontSize = estimate > maxWidth ? baseSize * maxWidth / estimate : baseSize;
  }
};

using FaceCache = std::map<std::pair<int, int>, SpritePtr>;

// Sprites are shared by every world, as all drawn art is.
template <typename Paint>
SpritePtr Cached(FaceCache& cache, const char* name, int width, int height, Paint paint) {
  // Looking up a new size inserts an empty slot, which is then painted and filled below. The key
  // is the size alone, so each face function keeps a cache of its own.
  auto& slot = cache[{width, height}];
  if (!slot) {
    auto sprite = Sprite::Make(name, width, height, {1, 1});
    paint(*sprite, static_cast<float>(width), static_cast<float>(height));
    paint::BleedEdges(*sprite);
    slot = sprite;
  }
  // Every user of one size gets the same sprite, so a change to its pixels would show on all of
  // them. Colour differences go through the image's tint instead.
  return slot;
}

// Rounds to the nearest whole pixel, where a plain cast would cut 129.6 down to 129.
int Pixels(float size) { return static_cast<int>(std::lround(size)); }

}  // namespace

// Both anchors are the same point, so sizeDelta is the full size and the offset counts from that
// point of the parent. It adds the UIRect itself, so it is called once on an object that has none
// yet.
UIRect& Place(SceneObject& object, const Spot& spot) {
  UIRect& rect = object.AddComponent<UIRect>();
  rect.anchorMin = rect.anchorMax = spot.anchor;
  rect.sizeDelta = spot.size;
  rect.anchoredPosition = spot.offset;
  return rect;
}

// Anchors at opposite corners with no size difference make the rect equal to its parent's and keep
// it so when the parent changes size.
UIRect& Fill(SceneObject& object) {
  UIRect& rect = object.AddComponent<UIRect>();
  rect.anchorMin = {0, 0};
  rect.anchorMax = {1, 1};
  rect.sizeDelta = {0, 0};
  return rect;
}

SceneObject& Screen(Scene& scene, const char* name) {
  SceneObject& screen = scene.CreateObject(name);
  Fill(screen);
  return screen;
}

void SkyBackground(Scene& scene) {
  SceneObject& object = scene.CreateObject("Main Camera");
  object.transform.SetPosition({0, 0, -10});
  object.AddComponent<Camera>().orthographicSize = kOrthographicSize;
  World& world = scene.GetWorld();
  world.Render().background = art::MakeBackground(world);
}

// The store is pointed at this scene's world on every call, even when the registry exists already;
// only the creation of the registry is skipped then.
void EnsureServices(Scene& scene) {
  GamePrefs::store = &scene.GetWorld().Prefs();
  if (ServiceRegistry::Instance) return;
  scene.CreateObject("ServiceRegistry").AddComponent<ServiceRegistry>().makeShipSkins = MakeShipSkins;
}

UIText& Label(Scene& scene, SceneObject& parent, const char* name, std::string text, float fontSize,
              const Spot& spot, Color color) {
  SceneObject& object = scene.CreateObject(name, &parent);
  Place(object, spot);
  UIText& label = object.AddComponent<UIText>();
  label.text = std::move(text);
  label.fontSize = fontSize;
  label.color = color;
  // A font of 60 still gets the thinner outline and 76 the thicker one. Callers that want another
  // set it on the returned label.
  label.outline = fontSize > 60 ? 4 : 3;
  return label;
}

// The font is 45% of the height with a cap of 64: a height of 130 gives 58.5, while 160 would give
// 72 and gets 64. An empty text still creates its label, which suits buttons that carry only an
// icon.
UIButton& Button(Scene& scene, SceneObject& parent, const char* name, const char* text, const Spot& spot,
                 Color face) {
  SceneObject& object = scene.CreateObject(name, &parent);
  Place(object, spot);
  UIImage& image = object.AddComponent<UIImage>();
  // The sprite arrives at the first show, but the tint below is set at once and stays on the
  // image.
  PaintOnShow(image, ButtonFace, spot.size);
  image.color = face;
  UIButton& button = object.AddComponent<UIButton>();
  // Centred on the face itself, which sits a little above its drop shadow.
  Label(scene, object, "Text", text, std::min(spot.size.y * 0.45f, 64.0f), {{0.5f, 0.5f}, spot.size, {0, 4}});
  object.AddComponent<ButtonLabelFade>().button = &button;
  return button;
}

UIButton& BackButton(Scene& scene, SceneObject& parent) {
  constexpr Vec2 kSize{520, 150};
  constexpr float kGapOverBanner = 40;
  // The offset counts to the button's centre, so half its height is added to place its lower edge
  // 40 above the banner.
  const float centreY = HouseAdNetwork::kBannerHeight + kGapOverBanner + kSize.y / 2;
  return Button(scene, parent, "BackButton", "BACK", {{0.5f, 0}, kSize, {0, centreY}}, kNavColor);
}

SceneObject& Card(Scene& scene, SceneObject& parent, const char* name, const Spot& spot) {
  SceneObject& object = scene.CreateObject(name, &parent);
  Place(object, spot);
  PaintOnShow(object.AddComponent<UIImage>(), CardFace, spot.size);
  return object;
}

UIImage& Icon(Scene& scene, SceneObject& parent, const char* name, SpritePtr sprite, const Spot& spot) {
  SceneObject& object = scene.CreateObject(name, &parent);
  Place(object, spot);
  UIImage& image = object.AddComponent<UIImage>();
  image.sprite = std::move(sprite);
  // Decoration: a tap on an icon belongs to whatever lies below it.
  image.raycastTarget = false;
  return image;
}

UIText& CoinCounter(Scene& scene, SceneObject& parent, const char* name, const Spot& spot, float fontSize) {
  SceneObject& row = scene.CreateObject(name, &parent);
  Place(row, spot);
  const float icon = fontSize * 1.1f;
  // With a font of 50 and a spot 300 wide, the icon is 55, the text starts at 71.5 and has 228.5
  // left. The spot must be wider than the icon and its gap.
  const float textLeft = icon * 1.3f, textWidth = spot.size.x - textLeft;
  Icon(scene, row, "CoinIcon", art::CoinSprite(), {{0, 0.5f}, {icon, icon}, {icon * 0.5f, 0}});
  UIText& label = Label(scene, row, "Amount", "0", fontSize,
                        {{0, 0.5f}, {textWidth, spot.size.y}, {textLeft + textWidth * 0.5f, 0}}, kGold);
  label.align = TextAlign::Left;
  // Comes after the label has its font size, because FitWidth takes that as the full size.
  FitWidth(label, textWidth);
  return label;
}

// The image has no sprite from here until it is first shown. The size is rounded and stored now,
// so a later resize does not repaint the face, and the image must still exist when the paint runs.
void PaintOnShow(UIImage& image, SpritePtr (*face)(int, int), Vec2 size) {
  UIImage* target = &image;
  OnFirstShow(image.Object(), [target, face, w = Pixels(size.x), h = Pixels(size.y)] { target->sprite = face(w, h); });
}

// Taken from the shorter side: a button of 640 by 160 gets a radius of 51.2.
float ButtonCornerRadius(float width, float height) { return std::min(width, height) * 0.32f; }

// Remembers the present font size as the full one. Set the size before this call, since later
// changes to fontSize are overwritten on the next frame.
void FitWidth(UIText& label, float maxWidth) {
  TextFit& fit = label.Object().AddComponent<TextFit>();
  fit.label = &label;
  fit.maxWidth = maxWidth;
  fit.baseSize = label.fontSize;
}

SpritePtr ButtonFace(int width, int height) {
  static FaceCache cache;
  return Cached(cache, "button-face", width, height, [](Sprite& s, float w, float h) {
    const float radius = ButtonCornerRadius(w, h);
    // A soft drop under the face, then the face lit from above, then a gloss.
    const float face = h - kFaceShadow;
    paint::FillRoundedRect(s, {2, 6, w - 4, h - 8}, radius, Color{0, 0, 0, 0.35f});
    // Painted in white and pale grey so that the image's tint gives the button its colour and the
    // shading survives it.
    paint::FillRoundedRect(s, {2, 2, w - 4, face}, radius,
                           paint::Paint::Vertical({1, 1, 1, 1}, {0.80f, 0.80f, 0.86f, 1}, 0, h));
    paint::FillRoundedRect(s, {10, 6, w - 20, face * 0.42f}, radius * 0.8f,
                           paint::Paint::Vertical({1, 1, 1, 0.35f}, {1, 1, 1, 0.04f}, 6, face * 0.48f));
  });
}

SpritePtr CardFace(int width, int height) {
  static FaceCache cache;
  return Cached(cache, "card-face", width, height, [](Sprite& s, float w, float h) {
    // One fifth of the shorter side, at most 48: a card of 940 by 660 gets 48, a strip 100 high
    // gets 20.
    const float radius = std::min(48.0f, std::min(w, h) * 0.2f);
    paint::FillRoundedRect(s, {0, 0, w, h}, radius, kCardRim);
    // Inset by 5 with a radius smaller by 5, so the rim keeps the same width around the corners.
    paint::FillRoundedRect(s, {5, 5, w - 10, h - 10}, radius - 5,
                           paint::Paint::Vertical(paint::Lighter(kCardFill, 0.06f), kCardFill, 0, h));
  });
}

SpritePtr RimFace(int width, int height, float thickness, float radius) {
  static FaceCache cache;
  return Cached(cache, "rim-face", width, height, [thickness, radius](Sprite& s, float w, float h) {
    paint::FillRoundedRect(s, {0, 0, w, h}, radius, Color{1, 1, 1, 1});
    // Punch the middle out: what the inner shape covers, the rim loses.
    auto hole = Sprite::Make("rim-hole", s.width, s.height, {1, 1});
    // The hole's radius shrinks with the thickness to keep the rim even, and stops at 0 when the
    // rim is thicker than the corner is round.
    paint::FillRoundedRect(*hole, {thickness, thickness, w - 2 * thickness, h - 2 * thickness},
                           std::max(radius - thickness, 0.0f), Color{1, 1, 1, 1});
    // Starts at 3 and steps by 4 to touch only the alpha byte of each RGBA pixel.
    for (std::size_t i = 3; i < s.rgba.size(); i += 4) {
      // Scales by what the hole leaves: 255 in the hole gives 0, 0 keeps the alpha, and 128 turns
      // 255 into 127, so soft edges stay soft.
      s.rgba[i] = static_cast<std::uint8_t>(s.rgba[i] * (255 - hole->rgba[i]) / 255);
    }
  });
}

SpritePtr DiscFace(int size) {
  static FaceCache cache;
  return Cached(cache, "disc-face", size, size, [](Sprite& s, float w, float) {
    // The radius stops one pixel short of the border, 31 for a size of 64, which leaves room for
    // the edge. White, so that it takes a tint.
    paint::FillCircle(s, {w / 2, w / 2}, w / 2 - 1, Color{1, 1, 1, 1});
  });
}

}  // namespace nf::kit
