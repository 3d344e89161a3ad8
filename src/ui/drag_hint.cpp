// The hint reads the game state, the pointer and the ship's drag flag; the
// finger's slide moves only the hint's own drawn object, which nothing reads.
#include "ui/drag_hint.hpp"

#include <cmath>
#include <numbers>

#include "field/player_controller.hpp"
#include "flow/game_manager.hpp"
#include "platform/world.hpp"
#include "progression/game_prefs.hpp"

namespace nf {

void DragHint::OnStart() {
  // The first drag comes in the middle of a game: its write must take no memory.
  if (!Done()) GamePrefs::Get().ReserveKey(kDonePPK);
  Show(false);
}

bool DragHint::Done() const { return GamePrefs::Get().GetInt(kDonePPK) != 0; }

void DragHint::OnFrame() {
  const GameManager* game = GameManager::Instance;
  const bool playing = game && game->GameState() == GameState::Playing;
  const bool dragged = ShipDragged();
  if (!playing || Done()) {
    Show(false);
    return;
  }
  if (dragged) {
    GamePrefs::Get().SetInt(kDonePPK, 1);
    Show(false);
    return;
  }
  Show(true);
  Slide();
}

bool DragHint::ShipDragged() {
  const Input& input = GetWorld().input;
  const Vec2 pointer = input.PointerPosition();
  const bool moved = input.PointerHeld() && !input.PointerDown() && !(pointer == lastPointer_);
  lastPointer_ = pointer;
  // The ship runs its drag before this (it is made first), so its flag
  // already tells whether this press belongs to the field.
  const PlayerController* ship = PlayerController::Instance;
  return moved && ship && ship->allowMove;
}

void DragHint::Show(bool shown) {
  if (art->ActiveSelf() != shown) art->SetActive(shown);
}

void DragHint::Slide() {
  const double phase = GetWorld().time.Now() / static_cast<double>(slideSeconds);
  const auto wave = static_cast<float>(std::sin(phase * 2 * std::numbers::pi));
  const Vec3 at = finger->transform.LocalPosition();
  finger->transform.SetLocalPosition({slideReach * wave, at.y, at.z});
}

}  // namespace nf
