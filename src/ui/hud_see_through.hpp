// HudSeeThrough: the HUD parts over the play field (the score, each weapon
// button) fade while a ball lies behind them, so its number stays readable,
// and come back once it has passed.
#pragma once
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace nf {

class UIImage;
class UIRect;
class UIText;

class HudSeeThrough : public Component {
 public:
  static constexpr float kFadedAlpha = 0.3f;
  // Alpha per second: a fade takes about a tenth of a second either way.
  static constexpr float kFadeRate = 7;

  // Takes every image and label under `part` (its own included); call while
  // building, before play.
  void Add(UIRect& part);
  // The alpha the part is drawn at now: 1 clear, kFadedAlpha over a ball.
  float AlphaOf(const UIRect& part) const;

  void OnFrame() override;
  // Solid again when play stops: a part that is also on the menu screens
  // (the coin counter) must not stay faded there.
  void OnDisable() override;

 private:
  struct Faded {
    UIImage* image = nullptr;
    UIText* text = nullptr;
    float alpha = 1;
    float outlineAlpha = 1;
  };
  struct Part {
    UIRect* rect = nullptr;
    float alpha = 1;
    std::vector<Faded> shapes;
  };

  bool BallBehind(const ScreenRect& area) const;
  static void Apply(Part& part);

  std::vector<Part> parts_;
};

}  // namespace nf
