// The power-up drop of a destroyed ball, with scripted draws at the band edges.
#include <gtest/gtest.h>

#include <vector>

#include "field/item_controller.hpp"
#include "game_fixture.hpp"

namespace nf::testing {
namespace {

using DropTest = GameFixture;

enum class Drop { None, HiddenGuns, Missile, Bomb, Laser };

struct DropCase {
  const char* name;
  std::vector<double> draws;
  Drop drop;
  std::size_t drawsUsed;
};

// Defaults: hidden guns at a first draw up to 0.1, a weapon at a second draw
// up to 0.01, then missile below 0.5, bomb below 0.8, laser from 0.8.
const DropCase kCases[] = {
    {"first draw at the hidden-guns chance", {0.1, 0, 0}, Drop::HiddenGuns, 1},
    {"first draw 0", {0, 0, 0}, Drop::HiddenGuns, 1},
    {"second draw just above the weapon chance", {0.5, 0.0101, 0}, Drop::None, 2},
    {"second draw 1", {1, 1, 0}, Drop::None, 2},
    {"kind 0", {0.5, 0.01, 0}, Drop::Missile, 3},
    {"kind just below 0.5", {0.5, 0.01, 0.4999}, Drop::Missile, 3},
    {"kind 0.5", {0.5, 0.01, 0.5}, Drop::Bomb, 3},
    {"kind just below 0.8", {0.5, 0.01, 0.7999}, Drop::Bomb, 3},
    {"kind 0.8", {0.5, 0.01, 0.8}, Drop::Laser, 3},
    {"kind 1", {0.5, 0.01, 1}, Drop::Laser, 3},
};

std::vector<ItemController*>* PoolOf(GameManager& game, Drop drop) {
  switch (drop) {
    case Drop::HiddenGuns: return &game.listHiddenGunsItem;
    case Drop::Missile: return &game.listMissileItem;
    case Drop::Bomb: return &game.listBombItem;
    case Drop::Laser: return &game.listLaserItem;
    case Drop::None: break;
  }
  return nullptr;
}

int ItemsOut(GameManager& game) {
  int out = 0;
  for (Drop d : {Drop::HiddenGuns, Drop::Missile, Drop::Bomb, Drop::Laser}) {
    for (ItemController* item : *PoolOf(game, d)) out += item->Object().ActiveSelf() ? 1 : 0;
  }
  return out;
}

TEST_F(DropTest, DrawsSelectTheItemAtTheBandEdges) {
  for (const DropCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const int before = ItemsOut(Game());
    std::vector<double> script = c.draws;
    script.push_back(0.123);  // a sentinel: no draw beyond the case's own
    world->random.Script(script);
    Game().CreateBoostUp({1.5f, 2.5f, 7});
    EXPECT_EQ(script.size() - world->random.ScriptedLeft(), c.drawsUsed);
    world->random.Script({});
    if (c.drop == Drop::None) {
      EXPECT_EQ(ItemsOut(Game()), before);
      continue;
    }
    EXPECT_EQ(ItemsOut(Game()), before + 1);
    std::vector<ItemController*>& pool = *PoolOf(Game(), c.drop);
    ASSERT_FALSE(pool.empty());
    const ItemController& item = *pool.back();
    EXPECT_TRUE(item.Object().ActiveSelf());
    // The item's first fall step runs at once; it starts from the ball's place.
    EXPECT_FLOAT_EQ(item.GetTransform().Position().x, 1.5f);
    EXPECT_NEAR(item.GetTransform().Position().y, 2.5f, 0.1f);
    EXPECT_EQ(item.GetTransform().Position().z, 0);
  }
}

TEST_F(DropTest, ADroppedItemFallsAtTheCurrentSpeed) {
  StartPlaying();
  Game().currentBallFallingSpeed = 4.25f;
  world->random.Script({0});
  Game().CreateBoostUp({0, 3, 0});
  ASSERT_EQ(Game().listHiddenGunsItem.size(), 1u);
  ItemController& item = *Game().listHiddenGunsItem[0];
  EXPECT_EQ(item.fallingSpeed, 4.25f);
  const float y = item.GetTransform().Position().y;
  Step(1);
  EXPECT_NEAR(y - item.GetTransform().Position().y, 4.25f / 60, 1e-4);
}

}  // namespace
}  // namespace nf::testing
