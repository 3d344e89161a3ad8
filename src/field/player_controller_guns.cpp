// The ship's guns: the firing sequence with its volley layouts, and the
// hidden-guns power-up with its countdown.
#include <array>

#include "field/gun_layout.hpp"
#include "field/hidden_guns.hpp"
#include "field/player_controller.hpp"
#include "flow/game_manager.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/world.hpp"
#include "progression/data_controller.hpp"

namespace nf {
namespace {

// Prepare hides the guns in one order, living and dying in another; the order
// only matters to whatever reacts to a gun's activation, so it is kept.
constexpr std::array<Gun, kGunSlots> kPrepareOrder = {Gun::Center, Gun::Left, Gun::Right, Gun::RightCenter,
                                                      Gun::LeftCenter};
constexpr std::array<Gun, kGunSlots> kLivingOrder = {Gun::Center, Gun::Left, Gun::Right, Gun::LeftCenter,
                                                     Gun::RightCenter};

HiddenGunsTimes TimesOf(const GameManager& game) {
  return {game.doubleGunsTime, game.tripleGunsTime, game.fourGunsTime, game.fiveGunsTime};
}

}  // namespace

SceneObject* PlayerController::GunObject(int slot) const {
  SceneObject* const guns[kGunSlots] = {centerGun, leftGun, rightGun, leftCenterGun, rightCenterGun};
  return guns[slot];
}

void PlayerController::SetAllGunsActive(bool active, bool livingOrder) {
  for (Gun gun : livingOrder ? kLivingOrder : kPrepareOrder) GunObject(static_cast<int>(gun))->SetActive(active);
}

void PlayerController::ApplyLayout(int count) {
  const GunLayout& layout = GunLayout::For(count);
  for (int slot = 0; slot < kGunSlots; ++slot) GunObject(slot)->SetActive(layout.shown[slot]);
}

void PlayerController::FireVolley(int count) {
  const GunLayout& layout = GunLayout::For(count);
  // The centre gun's sprite sets the muzzle offset of every gun, also while
  // that gun is hidden.
  const float h = centerGunRender->WorldBounds().size.y;
  for (int i = 0; i < layout.shotCount; ++i) {
    const Transform& gun = GunObject(static_cast<int>(layout.shots[i]))->transform;
    const Vec2 d = gun.TransformDirection({0, 1, 0}).xy();
    const Vec2 origin = gun.Position().xy() + d * (h / 2);
    GameManager::Instance->FireBullet({origin.x, origin.y, 0}, d);
  }
}

Sequence PlayerController::FireBullets() {
  while (playerState == nf::PlayerState::Living) {
    // The count is read once per volley: a change shows at the next volley.
    const int count = gunCount;
    ApplyLayout(count);
    FireVolley(count);
    // Asked anew every time: an upgrade bought mid-game takes effect at once.
    co_await Seconds(DataController::GetShootingWaitTime());
  }
}

void PlayerController::CollectHiddenGuns() {
  const HiddenGunsTimes times = TimesOf(*GameManager::Instance);
  if (gunCount == 1) {
    gunCount = HiddenGuns::DrawGunCount(GetWorld().random.Value());
    hiddenGunsTime = HiddenGuns::GrantedTime(gunCount, times);
    // A countdown left over from before a revive keeps running beside it.
    crCoutingHiddenGunsTime = StartSequence(CRCountingHiddenGunsTime());
  } else if (gunCount >= 2 && gunCount <= 5) {
    hiddenGunsTime += HiddenGuns::ExtensionTime(gunCount, times);
    StopSequence(crCoutingHiddenGunsTime);
    crCoutingHiddenGunsTime = StartSequence(CRCountingHiddenGunsTime());
  }
}

Sequence PlayerController::CRCountingHiddenGunsTime() {
  while (hiddenGunsTime > 0) {
    hiddenGunsTime -= GetWorld().time.Delta();
    co_await NextFrame();
  }
  gunCount = 1;
}

}  // namespace nf
