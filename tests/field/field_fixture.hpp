// The real main scene set up for the ball, bullet and item tests: the game in
// `Playing` without the spawner and with the ship's guns quiet, so that only
// the objects a test places are on the field.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "field/ball_controller.hpp"
#include "field/bullet_controller.hpp"
#include "field/item_controller.hpp"
#include "field/player_controller.hpp"
#include "flow/game_manager.hpp"
#include "game_fixture.hpp"
#include "platform/camera.hpp"
#include "platform/collider.hpp"
#include "platform/particle_system.hpp"
#include "platform/scene.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/world_text.hpp"
#include "progression/game_prefs.hpp"
#include "progression/items_manager.hpp"
#include "scenes/field_contacts.hpp"
#include "services/service_registry.hpp"

namespace nf::testing {

class FieldFixture : public GameFixture {
 protected:
  GameManager* game = nullptr;
  SceneObject* ship = nullptr;
  float limitBottom = 0;  // the ship's lower limit: the game-over line
  float top = 0;          // world y of the screen's top edge
  float right = 0;        // world x of the screen's right edge

  void SetUp() override {
    GameFixture::SetUp();
    if (HasFatalFailure()) return;
    game = &Game();
    ASSERT_NE(PlayerController::Instance, nullptr);
    ship = &PlayerController::Instance->Object();
    limitBottom = PlayerController::Instance->limitBottom;
    const Vec3 corner = world->MainCamera()->ViewportToWorldPoint({1, 1, 0});
    top = corner.y;
    right = corner.x;
    // The screenshot of a lost game goes to this test's own folder.
    ServiceRegistry::Instance->Share().settings.cacheFolder = folder;
    // Playing without the spawner; the ship comes to life, then its guns stop
    // and the one volley they fired is taken off the field.
    game->SetGameState(GameState::Playing);
    PlayerController::Instance->StopAllSequences();
    for (BulletController* b : game->listBulletControl) b->Object().SetActive(false);
    audio->Clear();
  }

  // As the spawner places a ball: position, scale (s, s, 0), speed, number,
  // then active, then MoveBall.
  BallController& SpawnBall(Vec2 at, int number, float scale = 1, float speed = 0) {
    BallController& ball = *game->GetBallControl();
    ball.Object().transform.SetPosition(at);
    ball.Object().transform.SetLocalScale({scale, scale, 0});
    ball.fallingSpeed = speed;
    ball.number = number;
    ball.Object().SetActive(true);
    ball.MoveBall();
    return ball;
  }

  // As a drop or the spawner places an item.
  ItemController& DropItem(ItemType type, Vec2 at, float speed = 0) {
    ItemController& item = *TakeItem(type);
    item.Object().transform.SetPosition(at);
    item.fallingSpeed = speed;
    item.Object().SetActive(true);
    item.MoveDown();
    return item;
  }

  // Fires through GameManager; a take just before the shot names the bullet it uses.
  BulletController& Fire(Vec2 at, Vec2 direction) {
    BulletController& bullet = *game->GetBulletControl();
    game->FireBullet(at, direction);
    return bullet;
  }

  ItemController* TakeItem(ItemType type) {
    switch (type) {
      case ItemType::COIN: return game->GetCoinItem();
      case ItemType::HIDDEN_GUNS: return game->GetHiddenGunsItem();
      case ItemType::MISSILE: return game->GetMissileItem();
      case ItemType::BOMB: return game->GetBombItem();
      case ItemType::LASER: return game->GetLaserItem();
    }
    return nullptr;
  }

  template <typename T>
  static int ActiveIn(const std::vector<T*>& pool) {
    return static_cast<int>(
        std::count_if(pool.begin(), pool.end(), [](const T* m) { return m->Object().ActiveInHierarchy(); }));
  }
  int ActiveItems() const {
    return ActiveIn(game->listCoin) + ActiveIn(game->listHiddenGunsItem) + ActiveIn(game->listMissileItem) +
           ActiveIn(game->listBombItem) + ActiveIn(game->listLaserItem);
  }

  int CueCount(SoundCue cue) const {
    const auto& played = Cues();
    return static_cast<int>(std::count(played.begin(), played.end(), std::string(CueName(cue))));
  }

  int Score() const { return ServiceRegistry::Instance->Score().Score(); }

  // An object that explodes balls on contact, as a launched weapon does.
  SceneObject& MakeDestroyer(Vec2 at) {
    SceneObject& o = world->ActiveScene().CreateObject("Destroyer");
    o.SetTag("Destroy");
    o.transform.SetPosition(at);
    auto& collider = o.AddComponent<CircleCollider>();
    collider.radius = 0.2f;
    collider.contactFilter = FieldContacts(o.Tag());
    return o;
  }

  // The float y for which y + h lands exactly on `line` in single precision,
  // as the bottom tests compute it.
  static float YOnLine(float line, float h) {
    float y = line - h;
    for (int i = 0; i < 64 && y + h != line; ++i) y = std::nextafter(y, y + h < line ? line : -1e9f);
    EXPECT_EQ(y + h, line) << "no float puts the object exactly on the line";
    return y;
  }
  // The world coordinate whose viewport coordinate along one axis is exactly
  // `viewport`, for tests of boundaries.
  float WorldForViewport(float viewport, bool vertical) const {
    const Camera& camera = *world->MainCamera();
    auto along = [&](float w) {
      const Vec3 v = camera.WorldToViewportPoint(vertical ? Vec3{0, w, 0} : Vec3{w, 0, 0});
      return vertical ? v.y : v.x;
    };
    const Vec3 guess = camera.ViewportToWorldPoint({viewport, viewport, 0});
    float w = vertical ? guess.y : guess.x;
    for (int i = 0; i < 64 && along(w) != viewport; ++i) w = std::nextafter(w, along(w) < viewport ? 1e9f : -1e9f);
    EXPECT_EQ(along(w), viewport) << "no float lands exactly there";
    return w;
  }
};

}  // namespace nf::testing
