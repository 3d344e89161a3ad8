// UIButton: clicks on release over itself, and shows normal, pressed and
// disabled states through the UIImage on its own object.
#pragma once
#include "platform/component.hpp"
#include "platform/event.hpp"
#include "platform/math.hpp"

namespace nf {

class UIImage;

class UIButton : public Component {
 public:
  enum class State { Normal, Pressed, Disabled };

  // A button that is not interactable still catches the pointer (so a tap on
  // it never reaches the play field) but never clicks.
  bool interactable = true;
  Event<> onClick;

  // A press began on this button and the pointer is still held.
  bool IsPressed() const { return pressed_; }
  State CurrentState() const;
  // The image whose colour shows the state: the first UIImage on this object.
  UIImage* TargetImage() const;
  // The target image's colour and shape as this state draws them; the
  // pressed shrink is drawn only, the layout never changes.
  Color TintFor(Color base) const;
  ScreenRect ShapeFor(const ScreenRect& rect) const;

  void OnDisable() override;

 private:
  friend class UiSystem;
  bool pressed_ = false;
};

}  // namespace nf
