// PurchaseFlash: a button that has just bought something lights up and a
// caption rises from it, so a purchase is seen to land (the sound is the
// screen's to play).
#pragma once
#include "platform/component.hpp"

namespace nf {

class Scene;
class UIButton;
class UIImage;
class UIRect;
class UIText;

class PurchaseFlash : public Component {
 public:
  static constexpr float kSeconds = 0.6f;

  UIImage* glow = nullptr;
  UIText* caption = nullptr;
  UIRect* captionRect = nullptr;

  // From the start again when a second purchase comes during the first.
  void Play();
  bool Playing() const { return left_ > 0; }

  void OnFrame() override;

 private:
  void Show(bool shown);
  float left_ = 0;
};

// Puts the glow and the rising `caption` on the button; returns the flash,
// which sits on the button's own object.
PurchaseFlash& AddPurchaseFlash(Scene& scene, UIButton& button, const char* caption);
// Plays the flash that AddPurchaseFlash put on the button.
void PlayPurchaseFlash(UIButton& button);

}  // namespace nf
