// The nine pools of play-field objects, the explosion and hit effects, bullets,
// power-up drops and the launches of the three weapons from the stock.
#include <cassert>

#include "field/ball_controller.hpp"
#include "field/boost_up_controller.hpp"
#include "field/bullet_controller.hpp"
#include "field/item_controller.hpp"
#include "flow/game_manager.hpp"
#include "platform/particle_system.hpp"
#include "platform/render_system.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "progression/data_controller.hpp"
#include "progression/items_manager.hpp"

namespace nf {
namespace {

// The first free (inactive) member in list order, or a new clone at the
// origin appended to the list. Returned inactive: the caller sets it up and
// activates it before the next take, or the same member is handed out again.
template <typename T>
T* Take(std::vector<T*>& list, PoolFreeIndex& free, const SceneObject* templ, Scene& scene) {
  if (const std::size_t first = free.First(); first != PoolFreeIndex::kNone) {
    assert(!list[first]->Object().ActiveInHierarchy() && "GameManager: a pool's free index lists an active member");
    return list[first];
  }
  assert(templ && "GameManager: a pool's template object is not set");
  SceneObject& clone = scene.Clone(*templ, {0, 0, 0});
  T* member = clone.GetComponent<T>();
  assert(member && "GameManager: a pool's template lacks the pool's component");
  PoolSlot* slot = clone.GetComponent<PoolSlot>();
  if (!slot) slot = &clone.AddComponent<PoolSlot>();
  slot->Bind(free, list.size());
  list.push_back(member);
  clone.SetActive(false);
  return member;
}

// Clones ready for a pool, and room in its list and its index for them.
template <typename T>
void ReservePool(std::vector<T*>& list, PoolFreeIndex& free, const SceneObject* templ, Scene& scene,
                 std::size_t count) {
  if (!templ) return;
  if (free.slottedTemplate != templ) {
    scene.ExtendRecipe(*templ, [](SceneObject& clone) { clone.AddComponent<PoolSlot>(); });
    free.slottedTemplate = templ;
  }
  scene.Reserve(*templ, count);
  list.reserve(list.size() + count);
  free.Reserve(list.capacity());
}

Vec3 Flat(Vec3 p) { return {p.x, p.y, 0}; }

// Several balls bursting within a few frames (a weapon sweeping through a
// row, a volley finishing a cluster) jolt the drawn field; one at a time does
// not, or steady play would tremble all game long.
constexpr int kMassExplosionBalls = 3;
constexpr double kMassExplosionWindow = 0.1;
constexpr ShakeKick kMassExplosionShake{0.012f, 0.25f};

void ShakeForMassExplosion(World& world) {
  ScreenShake& shake = world.Render().Shake();
  const double now = world.time.Now();
  if (shake.CountImpact(now, kMassExplosionWindow) >= kMassExplosionBalls) shake.Kick(now, kMassExplosionShake);
}

// A weapon launch: the weapon object, how to read its stock and how to change it.
struct Launch {
  BoostUpController* GameManager::*weapon;
  int (ItemsManager::*stock)() const;
  void (ItemsManager::*add)(int);
};

constexpr Launch kMissileLaunch{&GameManager::missileControl, &ItemsManager::Missiles, &ItemsManager::AddMissile};
constexpr Launch kBombLaunch{&GameManager::bombControl, &ItemsManager::Bombs, &ItemsManager::AddBomb};
constexpr Launch kLaserLaunch{&GameManager::laserControl, &ItemsManager::Lasers, &ItemsManager::AddLaser};

// The weapon item a drop gives for a third draw below `below`: missile below
// 0.5, bomb from 0.5 below 0.8, laser from 0.8 up to 1 (the last band takes
// every draw that is left).
struct WeaponDrop {
  float below;
  ItemController* (GameManager::*take)();
  int GameManager::PlayCounts::*count;
};

constexpr WeaponDrop kWeaponDrops[] = {
    {0.5f, &GameManager::GetMissileItem, &GameManager::PlayCounts::missilesDropped},
    {0.8f, &GameManager::GetBombItem, &GameManager::PlayCounts::bombsDropped},
    {2.0f, &GameManager::GetLaserItem, &GameManager::PlayCounts::lasersDropped},
};

// One weapon of each kind: a launch while it is in flight, or with no stock, does nothing.
void LaunchWeapon(GameManager& game, const Launch& launch, Vec3 pos) {
  BoostUpController* weapon = game.*launch.weapon;
  if (weapon->Object().ActiveInHierarchy()) return;
  ItemsManager& items = *ItemsManager::Instance;
  if ((items.*launch.stock)() < 1) return;
  (items.*launch.add)(-1);
  weapon->Object().transform.SetPosition(Flat(pos));
  weapon->Object().SetActive(true);
  weapon->MoveUp();
}

// The end of an effect's wait: it may have gone back by itself when its
// burst ended and be out again on a later one, which this must not cut short.
void ReturnEffect(ParticleSystem& par, std::uint64_t burst) {
  if (par.Bursts() == burst) par.Object().SetActive(false);
}

}  // namespace

BallController* GameManager::GetBallControl() {
  return Take(listBallControl, free_.balls, ballTemplate, Object().GetScene());
}
BulletController* GameManager::GetBulletControl() {
  return Take(listBulletControl, free_.bullets, bulletTemplate, Object().GetScene());
}
ParticleSystem* GameManager::GetBulletExplode() {
  return Take(listBulletExplode, free_.bulletHits, bulletExplodeTemplate, Object().GetScene());
}
ParticleSystem* GameManager::GetBallExplodeParticle() {
  return Take(listBallExplodeParticle, free_.ballExplosions, ballExplodeParticleTemplate, Object().GetScene());
}
ItemController* GameManager::GetCoinItem() { return Take(listCoin, free_.coins, coinTemplate, Object().GetScene()); }
ItemController* GameManager::GetHiddenGunsItem() {
  return Take(listHiddenGunsItem, free_.hiddenGuns, hiddenGunsItemTemplate, Object().GetScene());
}
ItemController* GameManager::GetMissileItem() {
  return Take(listMissileItem, free_.missileItems, missileItemTemplate, Object().GetScene());
}
ItemController* GameManager::GetBombItem() {
  return Take(listBombItem, free_.bombItems, bombItemTemplate, Object().GetScene());
}
ItemController* GameManager::GetLaserItem() {
  return Take(listLaserItem, free_.laserItems, laserItemTemplate, Object().GetScene());
}

void GameManager::ReservePools(const PoolReserve& reserve) {
  Scene& scene = Object().GetScene();
  ReservePool(listBallControl, free_.balls, ballTemplate, scene, reserve.balls);
  ReservePool(listBulletControl, free_.bullets, bulletTemplate, scene, reserve.bullets);
  ReservePool(listBulletExplode, free_.bulletHits, bulletExplodeTemplate, scene, reserve.bulletHits);
  ReservePool(listBallExplodeParticle, free_.ballExplosions, ballExplodeParticleTemplate, scene,
              reserve.ballExplosions);
  ReservePool(listCoin, free_.coins, coinTemplate, scene, reserve.coins);
  ReservePool(listHiddenGunsItem, free_.hiddenGuns, hiddenGunsItemTemplate, scene, reserve.eachItem);
  ReservePool(listMissileItem, free_.missileItems, missileItemTemplate, scene, reserve.eachItem);
  ReservePool(listBombItem, free_.bombItems, bombItemTemplate, scene, reserve.eachItem);
  ReservePool(listLaserItem, free_.laserItems, laserItemTemplate, scene, reserve.eachItem);
  // The escalation lists every live item: room for all the pools hold ready.
  foundItems_.reserve(reserve.coins + 4 * reserve.eachItem);
}

void GameManager::PlayBallExplode(Vec3 position) {
  ParticleSystem* par = GetBallExplodeParticle();
  par->Object().SetActive(true);
  par->Object().transform.SetPosition(Flat(position));
  StartSequence(PlayBallExplodeParticle(par));
  ShakeForMassExplosion(GetWorld());
}

// Owned by GameManager, not by the effect, so nothing done to the effect
// object cuts the wait short; the effect goes back to its pool on time even
// if its particles still show, and sooner when its last particle is gone.
Sequence GameManager::PlayBallExplodeParticle(ParticleSystem* par) {
  par->deactivateWhenDone = true;
  par->Play();
  const std::uint64_t burst = par->Bursts();
  co_await Seconds(par->main.startLifetimeMultiplier);
  ReturnEffect(*par, burst);
}

void GameManager::PlayBulletExplore(Vec3 position, Vec2 lookdir) {
  StartSequence(PlayBulletExploreParticle(position, lookdir));
}

Sequence GameManager::PlayBulletExploreParticle(Vec3 position, Vec2 lookDir) {
  ParticleSystem* par = GetBulletExplode();
  SceneObject& object = par->Object();
  object.transform.SetPosition(Flat(position));
  // Sparks fly back from the ball towards the bullet.
  object.transform.SetUp({-lookDir.x, -lookDir.y});
  object.SetActive(true);
  par->deactivateWhenDone = true;
  par->Play();
  const std::uint64_t burst = par->Bursts();
  co_await Seconds(par->main.startLifetimeMultiplier);
  ReturnEffect(*par, burst);
}

void GameManager::FireBullet(Vec3 position, Vec2 movingDirection) {
  BulletController* bullet = GetBulletControl();
  bullet->Object().transform.SetPosition(Flat(position));
  bullet->movingDirection = movingDirection;
  bullet->movingSpeed = DataController::GetBulletSpeed();
  bullet->Object().SetActive(true);
  bullet->StartSequence(bullet->Moving());
  ++counts.bulletsFired;
}

void GameManager::CreateBoostUp(Vec3 pos) {
  Random& random = GetWorld().random;
  ItemController* item = nullptr;
  if (random.Value() <= hiddenGunsFrequency) {
    item = GetHiddenGunsItem();
    ++counts.hiddenGunsDropped;
  } else {
    if (random.Value() > boostUpFrequency) return;
    const float kind = random.Value();
    const WeaponDrop* drop = kWeaponDrops;
    while (!(kind < drop->below)) ++drop;
    item = (this->*drop->take)();
    ++(counts.*drop->count);
  }
  item->Object().transform.SetPosition(Flat(pos));
  // The speed now, not the speed the game started with.
  item->fallingSpeed = currentBallFallingSpeed;
  item->Object().SetActive(true);
  item->MoveDown();
}

void GameManager::CreateMissile(Vec3 pos) { LaunchWeapon(*this, kMissileLaunch, pos); }
void GameManager::CreateBomb(Vec3 pos) { LaunchWeapon(*this, kBombLaunch, pos); }
void GameManager::CreateLaser(Vec3 pos) { LaunchWeapon(*this, kLaserLaunch, pos); }

}  // namespace nf
