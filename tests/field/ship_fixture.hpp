// The real main scene with helpers for the ship, guns and weapon tests: the
// ship, screen points for world points, the bullets in flight, pickups.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "field/bullet_controller.hpp"
#include "field/item_controller.hpp"
#include "field/player_controller.hpp"
#include "flow/game_manager.hpp"
#include "game_fixture.hpp"
#include "platform/camera.hpp"
#include "platform/collider.hpp"
#include "platform/scene_object.hpp"

namespace nf::testing {

class ShipFixture : public GameFixture {
 protected:
  PlayerController& Ship() {
    EXPECT_NE(PlayerController::Instance, nullptr) << "no ship in the main scene";
    return *PlayerController::Instance;
  }
  Camera& Cam() { return *world->MainCamera(); }

  Vec2 ToScreen(Vec2 worldPoint) { return Cam().WorldToScreenPoint({worldPoint.x, worldPoint.y, 0}).xy(); }
  void PressWorld(Vec2 p) {
    const Vec2 s = ToScreen(p);
    PressAt(s.x, s.y);
  }

  Vec2 ShipXY() { return Ship().Object().transform.Position().xy(); }
  void PlaceShip(Vec2 p) {
    const float z = Ship().Object().transform.Position().z;
    Ship().Object().transform.SetPosition({p.x, p.y, z});
  }

  // Bullets in flight, in pool order (which is firing order for a fresh pool).
  std::vector<BulletController*> LiveBullets() {
    std::vector<BulletController*> out;
    for (BulletController* b : Game().listBulletControl) {
      if (b->Object().ActiveInHierarchy()) out.push_back(b);
    }
    return out;
  }
  void ClearBullets() {
    for (BulletController* b : Game().listBulletControl) b->Object().SetActive(false);
  }

  // The ship's side of touching a hidden-guns item (the item's own side is
  // the item's business), with `draw` as the next random draw.
  void CollectHiddenGuns(float draw) {
    world->random.Script({static_cast<double>(draw)});
    TouchItem(*Game().GetHiddenGunsItem());
  }
  void TouchItem(ItemController& item) {
    item.Object().transform.SetPosition(Ship().Object().transform.Position());
    item.Object().SetActive(true);
    Ship().OnContactBegin(*item.Object().GetComponent<Collider>());
    item.Object().SetActive(false);
  }

  float Frame() const { return kFrame; }
  // Whole frames until a wait of `seconds` is over at 1/60 s a frame.
  static int FramesToWait(float seconds) {
    int n = 1;
    while (static_cast<float>(n) * kFrame < seconds - 1e-5f) ++n;
    return n;
  }
};

}  // namespace nf::testing
