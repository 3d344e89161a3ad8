// The pause panel's keys and buttons. Regaining focus does not resume: the
// panel waits for the player, who may not be looking yet.
#include "ui/pause_panel.hpp"

#include "flow/game_manager.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui_animator.hpp"
#include "platform/world.hpp"
#include "services/service_registry.hpp"
#include "services/sound_player.hpp"

namespace nf {

bool PausePanel::PlayRuns() {
  if (!GameManager::Instance) return false;
  const GameState state = GameManager::Instance->GameState();
  return state == GameState::Playing || state == GameState::Revive;
}

void PausePanel::Pause() {
  World& world = GetWorld();
  if (IsOpen() || !PlayRuns() || world.PauseHeld()) return;
  hold_ = PauseHold(world);
  panel->SetActive(true);
  cardSlide->Play(kSlideIn);
}

void PausePanel::Resume() {
  if (!IsOpen()) return;
  panel->SetActive(false);
  hold_.Release();
}

void PausePanel::Quit() {
  Resume();
  GameManager::isRestart = false;
  GetWorld().LoadScene(0);
}

void PausePanel::ToggleSound() { ServiceRegistry::Instance->Sound().SwitchMute(); }

void PausePanel::OnFrame() {
  Input& input = GetWorld().input;
  if (input.Back()) {
    AnswerBack(input);
  } else if (input.PauseKey()) {
    IsOpen() ? Resume() : Pause();
  }
  // Left while an ad was up: the game is paused once the ad has gone, not
  // left to run when the player is not looking.
  pauseWanted_ = pauseWanted_ || input.FocusLost();
  if (pauseWanted_ && !GetWorld().PauseHeld()) {
    pauseWanted_ = false;
    Pause();
  }
  ShowSoundSwitch();
}

// Escape opens the panel in play and closes it again. Under a full-screen ad
// it does nothing: the ad's own close button is the way out. Anywhere else
// the back press is left for the app, which ends.
void PausePanel::AnswerBack(Input& input) {
  if (IsOpen()) {
    Resume();
  } else if (!GetWorld().PauseHeld() && PlayRuns()) {
    Pause();
  } else if (!GetWorld().PauseHeld()) {
    return;
  }
  input.TakeBack();
}

void PausePanel::ShowSoundSwitch() {
  if (!IsOpen()) return;
  const bool muted = ServiceRegistry::Instance->Sound().Muted();
  soundOnBtn->SetActive(!muted);
  soundOffBtn->SetActive(muted);
}

// A panel that goes (its scene unloads) lets the game run again.
void PausePanel::OnDisable() { hold_.Release(); }

}  // namespace nf
