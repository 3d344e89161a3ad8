// The main scene's UI pieces on top of the shared screen kit: icon buttons,
// tiles, backdrops, groups, and the binding of a button to a UIManager
// operation with its click sound.
#pragma once
#include "platform/math.hpp"
#include "platform/sprite.hpp"
#include "scenes/screen_kit.hpp"

namespace nf {
class UIManager;
}

namespace nf::main_ui {

using kit::Spot;

inline constexpr Color kPlayColor = Color::Rgb(0x2bb673);
inline constexpr Color kNavColor = Color::Rgb(0x4361ee);
inline constexpr Color kRewardColor = Color::Rgb(0xf77f00);
inline constexpr Color kVideoColor = Color::Rgb(0x9b5de5);
inline constexpr Color kQuietColor = Color::Rgb(0x5c6690);
inline constexpr Color kDim{0.02f, 0.03f, 0.10f, 0.62f};

// A spot by absolute reference coordinates (origin bottom left, y up) on a
// parent that covers the screen: its centre at (x, y), its size w x h.
inline Spot At(float x, float y, float w, float h) { return {{0, 0}, {w, h}, {x, y}}; }

// The click sound first, then the operation; `withSound` false for the
// buttons that must stay quiet in play (weapons).
void OnClick(UIButton& button, UIManager& ui, void (UIManager::*operation)(), bool withSound = true);

// An empty UI object at a spot in its parent, to group widgets.
SceneObject& Group(Scene& scene, SceneObject& parent, const char* name, const Spot& spot);
// A UI root covering the screen.
SceneObject& Layer(Scene& scene, const char* name);
// A plain colour over the whole parent; `catchesTaps` keeps taps from what lies below.
UIImage& Backdrop(Scene& scene, SceneObject& parent, Color color, bool catchesTaps,
                  const char* name = "Backdrop");

// How an icon button sets its caption: the font size (0 for the kit's) and
// the longest caption it will show, in characters (-1 for the one given).
struct CaptionFit {
  float fontSize = 0;
  int longestChars = -1;
};
// A rounded button with an icon at the left of its caption, the two centred
// together on the face.
UIButton& IconButton(Scene& scene, SceneObject& parent, const char* name, const char* caption, SpritePtr icon,
                     const Spot& spot, Color face, CaptionFit fit = {});
// A square button with a large icon and a small caption below it, outside the face.
UIButton& TileButton(Scene& scene, SceneObject& parent, const char* name, const char* caption, SpritePtr icon,
                     const Spot& spot, Color face);
// The label that kit::Button put on a button.
UIText& CaptionOf(UIButton& button);
// Lays an icon button out as three parts in a row: its icon at `iconX`, its
// caption centred at `captionX` and `extra` (a second icon) at `extraX`, all
// from the button's centre.
void ThreePartRow(UIButton& button, float iconX, float captionX, float captionWidth, UIImage& extra, float extraX);

}  // namespace nf::main_ui
