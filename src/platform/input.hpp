// Pointer and virtual-button input for one frame, with edges worked out from
// the raw state a backend samples.
#pragma once
#include <string_view>

#include "platform/math.hpp"

namespace nf {

// What a backend (or a test script) reads off the device this frame.
struct InputSample {
  bool pointerPressed = false;
  Vec2 pointerPosition;  // screen pixels, origin bottom left
  bool firePressed = false;
  // Text typed this frame (UTF-8), for text entry fields.
  std::string_view typedText;
  bool backspace = false;
  bool enter = false;
  // Presses of this frame: the pause key (P) and back (Escape, a phone's
  // back button).
  bool pause = false;
  bool back = false;
  // The player left the game this frame: the window lost focus or was
  // hidden, or the app went to the background.
  bool focusLost = false;
};

class Input {
 public:
  void Feed(const InputSample& sample) {
    pointerDown_ = sample.pointerPressed && !pointerHeld_;
    pointerUp_ = !sample.pointerPressed && pointerHeld_;
    pointerHeld_ = sample.pointerPressed;
    pointerPosition_ = sample.pointerPosition;
    // "Fire" follows the pointer's primary press, as well as its own keys.
    const bool fire = sample.firePressed || sample.pointerPressed;
    fireDown_ = fire && !fireHeld_;
    fireUp_ = !fire && fireHeld_;
    fireHeld_ = fire;
    typedText_ = sample.typedText;
    backspace_ = sample.backspace;
    enter_ = sample.enter;
    pause_ = sample.pause;
    back_ = sample.back;
    backTaken_ = false;
    focusLost_ = sample.focusLost;
  }

  // The game sees a pointer held through a pause as pressed again on the
  // frame play resumes, so a drag starts over from where the finger is now.
  void PressAgainIfHeld() { pointerDown_ = pointerDown_ || pointerHeld_; }

  bool PointerDown() const { return pointerDown_; }
  bool PointerHeld() const { return pointerHeld_; }
  bool PointerUp() const { return pointerUp_; }
  Vec2 PointerPosition() const { return pointerPosition_; }

  // The virtual buttons; "Fire" is the only one.
  bool GetButtonDown(std::string_view name) const { return name == "Fire" && fireDown_; }
  bool GetButtonUp(std::string_view name) const { return name == "Fire" && fireUp_; }
  bool GetButton(std::string_view name) const { return name == "Fire" && fireHeld_; }

  std::string_view TypedText() const { return typedText_; }
  bool Backspace() const { return backspace_; }
  bool Enter() const { return enter_; }
  bool PauseKey() const { return pause_; }
  bool FocusLost() const { return focusLost_; }

  // Back goes to whichever screen takes it this frame; a back that nobody
  // takes leaves the app, as a phone's back button does on its first screen.
  bool Back() const { return back_; }
  void TakeBack() { backTaken_ = true; }
  bool BackLeavesApp() const { return back_ && !backTaken_; }

 private:
  bool pointerDown_ = false, pointerHeld_ = false, pointerUp_ = false;
  Vec2 pointerPosition_;
  bool fireDown_ = false, fireHeld_ = false, fireUp_ = false;
  std::string_view typedText_;
  bool backspace_ = false, enter_ = false;
  bool pause_ = false, back_ = false, backTaken_ = false, focusLost_ = false;
};

}  // namespace nf
