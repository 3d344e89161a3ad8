// Falling pickup items: the fall and its removals, the pickups and what they
// add to the wallet and the weapon stock, and a coin's flight to the counter.
#include <algorithm>
#include <cmath>

#include "field_fixture.hpp"

namespace nf {
namespace {

class Item : public testing::FieldFixture {
 protected:
  int coinsAtStart = 0;

  void SetUp() override {
    FieldFixture::SetUp();
    if (!HasFatalFailure()) coinsAtStart = ServiceRegistry::Instance->Coins().Balance();
  }

  Vec2 At(const ItemController& item) const { return item.Object().transform.Position().xy(); }
  // Coins collected in this test.
  int Coins() const { return ServiceRegistry::Instance->Coins().Balance() - coinsAtStart; }
  struct Stock {
    int missiles, bombs, lasers;
    bool operator==(const Stock&) const = default;
  };
  Stock ReadStock() const {
    const ItemsManager& m = *ItemsManager::Instance;
    return {m.Missiles(), m.Bombs(), m.Lasers()};
  }
  // Puts the item on the ship; the contact comes with the next frame.
  void Touch(ItemController& item) { item.Object().transform.SetPosition(ship->transform.Position()); }
};

TEST_F(Item, AnItemFallsAtItsSpeedReadAnewEachFrame) {
  ItemController& item = DropItem(ItemType::LASER, {1, 3}, 3);
  EXPECT_NEAR(At(item).y, 3 - 3.0f / 60, 1e-5f) << "the first step comes at once";
  Step();
  EXPECT_NEAR(At(item).y, 3 - 6.0f / 60, 1e-5f);
  item.fallingSpeed = 6;  // as the escalation hands out a new speed
  Step();
  EXPECT_NEAR(At(item).y, 3 - 12.0f / 60, 1e-5f);
  EXPECT_EQ(At(item).x, 1);
}

TEST_F(Item, OnTheLineAnItemFallsOnOnlyBelowItIsRemovedSilently) {
  for (ItemType type : {ItemType::COIN, ItemType::HIDDEN_GUNS, ItemType::MISSILE}) {
    SCOPED_TRACE(static_cast<int>(type));
    ItemController& item = DropItem(type, {2, 0});
    const float onLine = YOnLine(limitBottom, item.spRender->WorldBounds().size.y);
    item.Object().transform.SetPosition({2, onLine});
    Step(5);
    EXPECT_TRUE(item.Object().ActiveSelf()) << "exactly on the line";
    item.Object().transform.SetPosition({2, onLine - 0.001f});
    Step();
    EXPECT_FALSE(item.Object().ActiveSelf());
  }
  EXPECT_TRUE(Cues().empty());
  EXPECT_EQ(ActiveIn(game->listBallExplodeParticle), 0);
}

TEST_F(Item, TheReviveOfferClearsFallingItemsWhileOtherStatesLetThemFall) {
  const struct {
    GameState state;
    bool removed;
  } cases[] = {{GameState::Revive, true}, {GameState::GameOver, false}, {GameState::Coin, false},
               {GameState::Laser, false}, {GameState::Prepare, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    game->SetGameState(GameState::Playing);
    ItemController& coin = DropItem(ItemType::COIN, {-1, 2}, 1);
    ItemController& bomb = DropItem(ItemType::BOMB, {1, 2}, 1);
    Step();
    audio->Clear();
    game->SetGameState(c.state);
    const float before = At(coin).y;
    Step();
    for (ItemController* item : {&coin, &bomb}) EXPECT_EQ(item->Object().ActiveSelf(), !c.removed);
    if (!c.removed) {
      EXPECT_LT(At(coin).y, before) << "still falling";
    }
    // The revive offer's countdown ticks; the items themselves stay quiet.
    EXPECT_EQ(std::count_if(Cues().begin(), Cues().end(), [](const std::string& cue) { return cue != "Tick"; }), 0)
        << "no sound either way";
    EXPECT_EQ(ActiveIn(game->listBallExplodeParticle), 0) << "and no effect";
    coin.Object().SetActive(false);
    bomb.Object().SetActive(false);
  }
}

TEST_F(Item, AWeaponItemAddsOneToItsOwnStockAndHiddenGunsAddNone) {
  const struct {
    ItemType type;
    Stock added;
  } cases[] = {{ItemType::MISSILE, {1, 0, 0}},
               {ItemType::BOMB, {0, 1, 0}},
               {ItemType::LASER, {0, 0, 1}},
               {ItemType::HIDDEN_GUNS, {0, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    audio->Clear();
    const Stock before = ReadStock();
    ItemController& item = DropItem(c.type, {1, 1});
    Step();
    EXPECT_EQ(ReadStock(), before) << "nothing before the touch";
    Touch(item);
    Step();
    const Stock after = ReadStock();
    // The stock lives in the preference store, so this reads what was stored.
    EXPECT_EQ(after, (Stock{before.missiles + c.added.missiles, before.bombs + c.added.bombs,
                            before.lasers + c.added.lasers}));
    EXPECT_FALSE(item.Object().ActiveSelf());
    EXPECT_EQ(CueCount(SoundCue::Item), 1);
    EXPECT_EQ(Coins(), 0);
  }
}

TEST_F(Item, ACollectedCoinAddsOneAtOnceAndFliesForASecondToTheCounter) {
  const Vec2 counter{2, 4.5f};
  ItemController::coinTargetWorldPos = [counter] { return counter; };
  ItemController& coin = DropItem(ItemType::COIN, {1, 1}, 2);
  Step();
  Touch(coin);
  Step();
  EXPECT_EQ(Coins(), 1) << "at the moment of contact";
  EXPECT_EQ(CueCount(SoundCue::Item), 1);
  EXPECT_TRUE(coin.stopFalling);
  EXPECT_TRUE(coin.Object().ActiveSelf()) << "it stays for its flight";
  // The icon moving after pickup does not change where the coin goes.
  ItemController::coinTargetWorldPos = [] { return Vec2{-2, -2}; };

  int frames = 1;  // the flight's first step ran inside the contact
  float lastSpin = coin.Object().transform.EulerAngles().y;
  EXPECT_GT(lastSpin, 0);
  Vec2 last = At(coin);
  while (coin.Object().ActiveSelf() && frames < 100) {
    last = At(coin);
    // Half way the ship moves onto the coin again: a coin in flight is off the field.
    if (frames == 30) ship->transform.SetPosition(At(coin));
    Step();
    ++frames;
    if (coin.Object().ActiveSelf()) {
      EXPECT_GT(coin.Object().transform.EulerAngles().y, lastSpin) << "spinning";
      lastSpin = coin.Object().transform.EulerAngles().y;
    }
  }
  // 60 frame steps of 1/60 s reach t = 1 (give or take a float's last bit),
  // and the coin goes one frame after it arrives.
  EXPECT_GE(frames, 61);
  EXPECT_LE(frames, 62);
  EXPECT_NEAR(last.x, counter.x, 1e-4f);
  EXPECT_NEAR(last.y, counter.y, 1e-4f);
  EXPECT_EQ(coin.Object().transform.EulerAngles(), (Vec3{0, 0, 0})) << "the spin is reset for the next use";
  EXPECT_NEAR(lastSpin, 350.0f * (frames - 1) / 60, 6) << "350 degrees a second";
  EXPECT_EQ(Coins(), 1) << "one coin, however long it touched the ship";
}

TEST_F(Item, WithoutAHudCoinsFlyToTheTopRightCorner) {
  ItemController::coinTargetWorldPos = nullptr;  // as if the scene had no HUD coin icon
  ItemController& coin = DropItem(ItemType::COIN, {0, 0});
  Touch(coin);
  Step(70);
  // Deactivated, but its last position is where it arrived.
  EXPECT_FALSE(coin.Object().ActiveSelf());
  EXPECT_NEAR(At(coin).x, right, 1e-4f);
  EXPECT_NEAR(At(coin).y, top, 1e-4f);
}

TEST_F(Item, CoinsFlyToTheHudCoinIcon) {
  ASSERT_TRUE(ItemController::coinTargetWorldPos) << "the main scene's screens point coins at their icon";
  const Vec2 icon = ItemController::coinTargetWorldPos();
  ItemController& coin = DropItem(ItemType::COIN, {0, 0});
  Touch(coin);
  Step(70);
  EXPECT_NEAR(At(coin).x, icon.x, 1e-3f);
  EXPECT_NEAR(At(coin).y, icon.y, 1e-3f);
}

TEST_F(Item, AReusedCoinFallsAgain) {
  ItemController& coin = DropItem(ItemType::COIN, {0, 0});
  Touch(coin);
  Step(70);
  ASSERT_FALSE(coin.Object().ActiveSelf());
  ItemController& again = DropItem(ItemType::COIN, {1, 2}, 3);
  ASSERT_EQ(&again, &coin) << "the pool hands the same coin out";
  EXPECT_FALSE(again.stopFalling);
  Step();
  EXPECT_LT(At(again).y, 2);
}

TEST_F(Item, BallsAndBulletsDoNotTouchAnItem) {
  SpawnBall({1, 1}, 4);
  ItemController& item = DropItem(ItemType::MISSILE, {1, 1}, 1);
  Fire({1, 1}, {0, 0});
  const Stock before = ReadStock();
  Step(3);
  EXPECT_TRUE(item.Object().ActiveSelf());
  EXPECT_FALSE(item.stopFalling);
  EXPECT_EQ(ReadStock(), before);
  EXPECT_EQ(CueCount(SoundCue::Item), 0);
}

}  // namespace
}  // namespace nf
