// The building blocks of the menu screens (upgrade, character, shop): rounded
// buttons, cards, labels and icons on the 1080 x 1920 reference screen, in one
// palette, so that every screen reads the same on a phone.
#pragma once
#include <string>

#include "platform/math.hpp"
#include "platform/sprite.hpp"

namespace nf {
class Scene;
class SceneObject;
class UIButton;
class UIImage;
class UIRect;
class UIText;
}  // namespace nf

namespace nf::kit {

// A finger-sized touch target at the reference size: the lit face a player
// sees, not counting the drop shadow a button face paints under it.
inline constexpr float kMinButtonHeight = 120;
inline constexpr float kFaceShadow = 10;

inline constexpr Color kGold = Color::Rgb(0xffd24d);
inline constexpr Color kText = Color::Rgb(0xf4f6ff);
inline constexpr Color kMutedText = Color::Rgb(0xb9c2ec);
inline constexpr Color kBuyColor = Color::Rgb(0x2bb673);
inline constexpr Color kNavColor = Color::Rgb(0x4361ee);

// Where a rect sits in its parent: one anchor point, a size and an offset
// from that point, all in reference pixels.
struct Spot {
  Vec2 anchor{0.5f, 0.5f};
  Vec2 size{100, 100};
  Vec2 offset;
};

UIRect& Place(SceneObject& object, const Spot& spot);
// Covers the parent (or the whole screen for a root).
UIRect& Fill(SceneObject& object);

// A root that covers the screen: the parent of a screen's widgets.
SceneObject& Screen(Scene& scene, const char* name);
// The sky of the play field behind a menu scene, through its own camera.
void SkyBackground(Scene& scene);
// The services the menu scenes reach: the store of the game's own keys, and a
// registry when the scene is the first one loaded (a copy from a later load
// removes itself, as every registry copy does).
void EnsureServices(Scene& scene);

UIText& Label(Scene& scene, SceneObject& parent, const char* name, std::string text, float fontSize,
              const Spot& spot, Color color = kText);
// A rounded, filled face with a centred label; the button tints it darker and
// smaller while pressed and grey and faded while disabled, and its label fades
// with it.
UIButton& Button(Scene& scene, SceneObject& parent, const char* name, const char* text, const Spot& spot,
                 Color face);
// The menu scenes' way back, bottom centre, clear of the ad banner below it.
UIButton& BackButton(Scene& scene, SceneObject& parent);
// A rounded dark panel with a light rim.
SceneObject& Card(Scene& scene, SceneObject& parent, const char* name, const Spot& spot);
UIImage& Icon(Scene& scene, SceneObject& parent, const char* name, SpritePtr sprite, const Spot& spot);
// A coin icon followed by the number label, left aligned: the returned label
// is the one a screen rewrites.
UIText& CoinCounter(Scene& scene, SceneObject& parent, const char* name, const Spot& spot, float fontSize);

// Shrinks the label's font whenever its text would be wider than `maxWidth`
// (reference px), back to its own size when it fits again.
void FitWidth(UIText& label, float maxWidth);

// The painted shapes, cached by size: drawn at the size they are shown, so
// their corners stay round.
SpritePtr ButtonFace(int width, int height);
SpritePtr CardFace(int width, int height);
// A white rounded frame, `thickness` px wide, clear inside: tinted for marks.
// Cached by size only: one thickness and radius per size.
SpritePtr RimFace(int width, int height, float thickness, float radius);
// A white filled circle, tinted for badges.
SpritePtr DiscFace(int size);
// Gives the image `face` at `size` (reference px) the first time it is shown:
// most faces sit on panels that open later, if at all.
void PaintOnShow(UIImage& image, SpritePtr (*face)(int, int), Vec2 size);
// The corner radius of a button face of that size.
float ButtonCornerRadius(float width, float height);

}  // namespace nf::kit
