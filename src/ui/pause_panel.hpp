// PausePanel: stops the game when the player asks (the pause button, P,
// Escape) or leaves it (focus lost, minimised, the app in the background),
// and offers to resume, to switch the sound, or to quit to the start screen.
#pragma once
#include "platform/component.hpp"
#include "platform/pause_hold.hpp"

namespace nf {

class Input;
class SceneObject;
class UIAnimator;

// Sits on an object that runs while paused, so it keeps reading the keys and
// answering its buttons while the game under it stands still. Scene set-up
// fills the references.
class PausePanel : public Component {
 public:
  SceneObject* panel = nullptr;  // the card with its buttons, shown while paused
  SceneObject* soundOnBtn = nullptr;
  SceneObject* soundOffBtn = nullptr;
  UIAnimator* cardSlide = nullptr;  // plays kSlideIn as the panel opens
  static constexpr const char* kSlideIn = "pauseUI_Show";

  // Only where play runs (Playing, the revive countdown), and never under a
  // full-screen ad, which holds its own pause.
  void Pause();
  void Resume();
  // Back to the start screen: the main scene loads anew, not as a restart.
  // Coins and the best score are stored already; nothing is lost.
  void Quit();
  void ToggleSound();
  bool IsOpen() const { return hold_.Held(); }

  void OnFrame() override;
  void OnDisable() override;

 private:
  static bool PlayRuns();
  void AnswerBack(Input& input);
  void ShowSoundSwitch();

  PauseHold hold_;
  bool pauseWanted_ = false;  // the player left; pause as soon as nothing else holds the world
};

}  // namespace nf
