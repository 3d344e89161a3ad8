// The ship on the real main scene: its states and look, the selected skin and
// outline, the limits, the pointer drag and its UI rule, and item pickups.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "field/item_controller.hpp"
#include "platform/collider.hpp"
#include "platform/particle_system.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_system.hpp"
#include "ship_fixture.hpp"

namespace nf::testing {
namespace {

// The helpers look the ship up through Ship() on each call and keep no pointer to it, so they
// still read the current ship after a test reloads the scene.
class PlayerTest : public ShipFixture {
 protected:
  std::vector<SceneObject*> Guns() {
    PlayerController& s = Ship();
    return {s.centerGun, s.leftGun, s.rightGun, s.leftCenterGun, s.rightCenterGun};
  }
  int ActiveGuns() {
    int n = 0;
    // Counts the guns' own active flags, so a check for 0 or 1 covers all five guns, whichever
    // layout is showing.
    for (SceneObject* g : Guns()) n += g->ActiveSelf() ? 1 : 0;
    return n;
  }
  bool Shown() { return Ship().Object().GetComponent<SpriteRenderer>()->Enabled(); }
  bool ColliderOn() { return Ship().Object().GetComponent<PolygonCollider>()->Enabled(); }

  // One press at `from`, held and moved to `to` in the next frame.
  void Drag(Vec2 from, Vec2 to) {
    PressWorld(from);
    // The frame of the press only gives the drag its starting point; the ship moves from the next
    // frame on.
    Step(1);
    // The press is still held when Drag returns, so the caller can move on with PressWorld and
    // must call Lift before a new press.
    PressWorld(to);
    Step(1);
  }
  void Lift() {
    Release();
    // A frame has to run with the pointer up, or the next press would look like the same one still
    // held.
    Step(1);
  }
  // Halfway between the vertical limits, so that moves of a unit or so are not stopped by either
  // of them.
  float MidY() { return (Ship().limitBottom + Ship().limitTop) / 2; }
};

// ------------------------------------------------------------------ states

TEST_F(PlayerTest, TheShipFollowsTheGameStates) {
  // The fixture has run the scene's first frame: the game is prepared.
  EXPECT_EQ(Ship().PlayerState(), PlayerState::Prepare);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(ActiveGuns(), 0);

  StartPlaying();
  EXPECT_EQ(Ship().PlayerState(), PlayerState::Living);
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(ColliderOn());
  EXPECT_TRUE(Ship().centerGun->ActiveSelf());
  EXPECT_EQ(ActiveGuns(), 1) << "the first volley shows the single gun's layout";

  // The reward states leave the ship as it is.
  for (GameState reward : {GameState::Coin, GameState::Laser, GameState::Bomb, GameState::Missile}) {
    Game().SetGameState(reward);
    EXPECT_EQ(Ship().PlayerState(), PlayerState::Living);
    EXPECT_TRUE(Shown());
  }
  // Back to Playing first, so that the end states below are entered from play and not from a
  // reward.
  Game().SetGameState(GameState::Playing);

  for (GameState end : {GameState::Revive, GameState::GameOver}) {
    Game().SetGameState(end);
    EXPECT_EQ(Ship().PlayerState(), PlayerState::Die);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(ColliderOn());
    EXPECT_EQ(ActiveGuns(), 0);
    // Playing again revives the ship before the next end state. Without this, GameOver would
    // follow Revive with the ship already dead, and its checks would pass without any change.
    Game().SetGameState(GameState::Playing);
    EXPECT_EQ(Ship().PlayerState(), PlayerState::Living);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(ColliderOn());
  }
}

TEST_F(PlayerTest, PlayerStateChangedAnnouncesEachChangeOnce) {
  // Declared before the subscription whose callback fills it, so it is destroyed after it.
  std::vector<PlayerState> seen;
  Subscription<PlayerState> sub(PlayerController::PlayerStateChanged, [&](PlayerState s) { seen.push_back(s); });
  // The subscription is already in place here, so Living is recorded. Prepare came in the
  // fixture's first frame, before it, and so is not in the expected list.
  StartPlaying();
  Game().SetGameState(GameState::Coin);  // no change of the ship's state
  Game().SetGameState(GameState::Revive);
  Game().SetGameState(GameState::GameOver);  // already dead: nothing new
  EXPECT_EQ(seen, (std::vector<PlayerState>{PlayerState::Living, PlayerState::Die}));
}

TEST_F(PlayerTest, PrepareTakesTheSelectedSkinAndOutlineAndWorksOutTheLimitsFromIt) {
  const std::size_t skins = ServiceRegistry::Instance->Characters().Skins().size();
  // With a single skin, a ship that ignored the selection could still pass.
  ASSERT_GE(skins, 2u);
  for (std::size_t k = 0; k < skins; ++k) {
    SCOPED_TRACE(k);
    ServiceRegistry::Instance->Characters().Select(static_cast<int>(k));
    // The selection is made before the reload because the ship takes its skin while preparing. The
    // reload brings a new ship and camera, so both are fetched again below.
    ReloadMain();
    Step(1);  // the new scene starts and prepares
    const ShipSkin& skin = ServiceRegistry::Instance->Characters().Skins()[k];
    const SpriteRenderer& body = *Ship().Object().GetComponent<SpriteRenderer>();
    EXPECT_EQ(body.sprite, skin.sprite);
    const std::vector<Vec2>& points = Ship().Object().GetComponent<PolygonCollider>()->GetPoints();
    EXPECT_EQ(points, skin.outline);
    EXPECT_FALSE(body.Enabled());

    const float left = Cam().ViewportToWorldPoint({0, 0, 0}).x;
    // The sprite's width as it stands in the world, with the scale of the ship and its parents
    // counted in.
    const float w = skin.sprite->worldSize.x * Ship().Object().transform.LossyScale().x;
    // The limits keep the whole sprite in view: with the left edge at -5 and a width of 2, the
    // ship's centre may go from -4 to 4.
    EXPECT_NEAR(Ship().limitLeft, left + w / 2, 1e-4f);
    // The right edge is taken as the mirror of the left one, which holds while the camera is
    // centred on x = 0.
    EXPECT_NEAR(Ship().limitRight, std::fabs(left) - w / 2, 1e-4f);
  }
}

TEST_F(PlayerTest, ASecondShipTakesOverAndDestroysTheFirst) {
  // Kept by reference, because Ship() returns the second ship once that has taken over.
  SceneObject& first = Ship().Object();
  SceneObject& other = world->ActiveScene().CreateObject("Second ship");
  // Adding the component is enough for the takeover: no frame runs before the checks.
  PlayerController& second = other.AddComponent<PlayerController>();
  EXPECT_TRUE(first.Destroyed());
  EXPECT_EQ(PlayerController::Instance, &second);
  // Destroying the current ship clears Instance. Ship() dereferences it, so it cannot be used in
  // this test after this.
  other.DestroyNow();
  EXPECT_EQ(PlayerController::Instance, nullptr);
}

// ------------------------------------------------------------------ drag

enum class Start { Middle, AtLeft, InsideLeft, AtRight, AtBottom, InsideBottom, AtTop };

struct DragCase {
  const char* name;
  // Used as an index into the array of starting places in the test, so the enum and that array
  // must keep the same order.
  Start start;
  Vec2 from, to;  // the pointer, world units
  Vec2 moved;     // the ship's expected move
};

// The expected move is `to` minus `from`, or zero when the ship already stands at the limit it is
// pushed against. The limit is tested before the step and does not shorten it: from 0.01 inside
// the left limit, a swipe of -1 moves the full unit and ends 0.99 past it.
const DragCase kDragCases[] = {
    {"right across x = 0 moves the whole swipe", Start::Middle, {-0.1f, 1}, {0.1f, 1}, {0.2f, 0}},
    {"left across x = 0", Start::Middle, {0.1f, 1}, {-0.1f, 1}, {-0.2f, 0}},
    {"right from -1 to 0.5 moves 1.5", Start::Middle, {-1, 1}, {0.5f, 1}, {1.5f, 0}},
    {"left from 1 to -0.25 moves 1.25", Start::Middle, {1, 1}, {-0.25f, 1}, {-1.25f, 0}},
    {"plain right", Start::Middle, {1, 1}, {2, 1}, {1, 0}},
    {"left on the negative side", Start::Middle, {-1, 1}, {-2, 1}, {-1, 0}},
    {"up across y = 0", Start::Middle, {1, -0.2f}, {1, 0.2f}, {0, 0.4f}},
    {"down across y = 0", Start::Middle, {1, 0.3f}, {1, -0.2f}, {0, -0.5f}},
    {"plain down", Start::Middle, {1, 2}, {1, 1.5f}, {0, -0.5f}},
    {"at the left limit, left stays", Start::AtLeft, {1, 1}, {0, 1}, {0, 0}},
    {"at the left limit, right moves", Start::AtLeft, {0, 1}, {1, 1}, {1, 0}},
    {"inside the left limit, the step is not cut", Start::InsideLeft, {2, 1}, {1, 1}, {-1, 0}},
    {"at the right limit, right stays", Start::AtRight, {0, 1}, {1, 1}, {0, 0}},
    {"at the right limit, left moves", Start::AtRight, {1, 1}, {0.5f, 1}, {-0.5f, 0}},
    {"at the bottom limit, down stays", Start::AtBottom, {1, 2}, {1, 1}, {0, 0}},
    {"at the bottom limit, up moves", Start::AtBottom, {1, 1}, {1, 2}, {0, 1}},
    {"inside the bottom limit, the step is not cut", Start::InsideBottom, {1, 2}, {1, 1}, {0, -1}},
    {"at the top limit, up stays", Start::AtTop, {1, 1}, {1, 2}, {0, 0}},
    {"both axes in one frame", Start::Middle, {-1, 2}, {-1.5f, 1.25f}, {-0.5f, -0.75f}},
};

TEST_F(PlayerTest, TheDragFollowsThePointersOwnMovementWithinTheLimits) {
  StartPlaying();
  Step(1);
  const PlayerController& s = Ship();
  const float mid = MidY();
  for (const DragCase& c : kDragCases) {
    SCOPED_TRACE(c.name);
    // In the order of Start. The two places 0.01 inside a limit show that a step begun there may
    // cross it.
    const Vec2 starts[] = {{0, mid},
                           {s.limitLeft, mid},
                           {s.limitLeft + 0.01f, mid},
                           {s.limitRight, mid},
                           {0, s.limitBottom},
                           {0, s.limitBottom + 0.01f},
                           {0, s.limitTop}};
    const Vec2 start = starts[static_cast<int>(c.start)];
    PlaceShip(start);
    const float z = Ship().Object().transform.Position().z;
    // Written out instead of calling Drag, because the ship's place is also checked between the
    // two frames.
    PressWorld(c.from);
    Step(1);
    EXPECT_NEAR(ShipXY().x, start.x, 1e-5f) << "no move in the frame of the press";
    EXPECT_NEAR(ShipXY().y, start.y, 1e-5f);
    PressWorld(c.to);
    Step(1);
    EXPECT_NEAR(ShipXY().x, start.x + c.moved.x, 1e-4f);
    EXPECT_NEAR(ShipXY().y, start.y + c.moved.y, 1e-4f);
    EXPECT_EQ(Ship().Object().transform.Position().z, z);
    // Without the release, the jump from this case's `to` to the next case's `from` would count as
    // a drag.
    Lift();
  }
}

TEST_F(PlayerTest, AHeldPressFollowsThePointerFrameByFrame) {
  StartPlaying();
  Step(1);
  PlaceShip({0, MidY()});
  PressWorld({0.5f, 1});
  Step(1);
  for (float x : {1.0f, 1.5f, 1.25f}) {
    PressWorld({x, 1});
    // Each position needs its own frame. The moves add up to 1.25 - 0.5 = 0.75; measuring every
    // frame from the place of the press would give 0.5 + 1 + 0.75 = 2.25.
    Step(1);
  }
  // +0.5, +0.5, -0.25
  EXPECT_NEAR(ShipXY().x, 0.75f, 1e-4f);
  // Released: moving the pointer moves nothing.
  Release();
  // Set directly, since PressWorld would press again.
  input.pointerPosition = ToScreen({3, 1});
  Step(3);
  EXPECT_NEAR(ShipXY().x, 0.75f, 1e-4f);
}

TEST_F(PlayerTest, OutsidePlayingThePointerMovesNothing) {
  StartPlaying();
  Step(1);
  for (GameState state : {GameState::Prepare, GameState::Revive, GameState::GameOver, GameState::Coin,
                          GameState::Laser, GameState::Bomb, GameState::Missile}) {
    SCOPED_TRACE(static_cast<int>(state));
    Game().SetGameState(state);
    // Placed after the state is set, so the checks below see only what the pointer does.
    PlaceShip({0, MidY()});
    Drag({0.5f, 1}, {1.5f, 2});
    // A second move of the held press, in case only the first one were ignored.
    PressWorld({2.0f, 2.5f});
    Step(1);
    EXPECT_NEAR(ShipXY().x, 0, 1e-6f);
    EXPECT_NEAR(ShipXY().y, MidY(), 1e-6f);
    Lift();
  }
}

TEST_F(PlayerTest, APressThatSelectsAUiButtonDoesNotDragUntilAPressElsewhere) {
  // A button over the left middle of the screen.
  SceneObject& button = world->ActiveScene().CreateObject("Test button");
  UIRect& rect = button.AddComponent<UIRect>();
  rect.anchorMin = rect.anchorMax = {0.2f, 0.5f};
  rect.sizeDelta = {300, 300};
  button.AddComponent<UIImage>();
  button.AddComponent<UIButton>();
  StartPlaying();
  Step(1);
  const ScreenRect px = rect.ScreenRectPx();
  const Vec2 onButton{px.x + px.w / 2, px.y + px.h / 2};
  // The button's centre in world units, so that the drags below can be given as world offsets from
  // it.
  const Vec2 onButtonWorld = Cam().ScreenToWorldPoint({onButton.x, onButton.y, 0}).xy();

  PlaceShip({0, MidY()});
  PressAt(onButton.x, onButton.y);
  Step(1);
  // The rest of the test means nothing unless this press really selected the button.
  ASSERT_EQ(world->Ui().CurrentSelected(), &button);
  // Held and dragged away from the button: the ship stays.
  for (float dx : {0.5f, 1.0f, 1.5f, 2.0f}) {
    PressWorld({onButtonWorld.x + dx, onButtonWorld.y + dx});
    Step(1);
  }
  EXPECT_NEAR(ShipXY().x, 0, 1e-6f);
  EXPECT_NEAR(ShipXY().y, MidY(), 1e-6f);
  Lift();

  // A press away from any button clears the selection and drags.
  Drag({1, 1}, {2, 1});
  EXPECT_EQ(world->Ui().CurrentSelected(), nullptr);
  // The ship stood at x = 0, so the swipe from 1 to 2 takes it to 1. It stays there for the last
  // part, which is why 1 is expected again at the end.
  EXPECT_NEAR(ShipXY().x, 1, 1e-4f);
  Lift();

  // After that drag, a press on the button again holds the ship still: the
  // earlier drag does not carry over into this press.
  PressAt(onButton.x, onButton.y);
  Step(1);
  for (float dx : {0.5f, 1.0f}) {
    PressWorld({onButtonWorld.x + dx, onButtonWorld.y});
    Step(1);
  }
  EXPECT_NEAR(ShipXY().x, 1, 1e-4f);
  EXPECT_NEAR(ShipXY().y, MidY(), 1e-4f);
}

// ------------------------------------------------------------------ pickups

struct PickupCase {
  const char* name;
  // The GameManager method that hands out an item of this kind, called on the running game.
  ItemController* (GameManager::*take)();
  bool explodes;
};

const PickupCase kPickups[] = {
    {"coin", &GameManager::GetCoinItem, false},
    {"hidden guns", &GameManager::GetHiddenGunsItem, true},
    {"missile", &GameManager::GetMissileItem, true},
    {"bomb", &GameManager::GetBombItem, true},
    {"laser", &GameManager::GetLaserItem, true},
};

TEST_F(PlayerTest, TouchingAnyItemButACoinShowsTheExplosionAtTheItem) {
  // Play without the spawner: no ball may explode meanwhile.
  Game().SetGameState(GameState::Playing);
  Step(1);
  PlaceShip({0, MidY()});
  for (const PickupCase& c : kPickups) {
    SCOPED_TRACE(c.name);
    // One second of frames. The explosion pool is shared between cases, so an effect still playing
    // would be counted in the next one; the loop below makes sure none is.
    Step(60);  // earlier effects have ended
    for (ParticleSystem* p : Game().listBallExplodeParticle) ASSERT_FALSE(p->Object().ActiveSelf());
    ItemController& item = *(Game().*c.take)();
    // Off the ship's centre but still touching it, so that an effect placed at the ship instead of
    // the item would miss by 0.1, far more than the tolerance.
    const Vec2 at = ShipXY() + Vec2{0.1f, 0.05f};
    item.Object().transform.SetPosition({at.x, at.y, 0});
    // Activated only once it is in place, so the contact begins at `at` and not where the item lay
    // before.
    item.Object().SetActive(true);
    Step(1);  // the contact begins in this frame's physics step

    std::vector<ParticleSystem*> playing;
    for (ParticleSystem* p : Game().listBallExplodeParticle) {
      if (p->Object().ActiveSelf()) playing.push_back(p);
    }
    if (!c.explodes) {
      EXPECT_TRUE(playing.empty());
    } else {
      // Exactly one effect, which also makes reading playing[0] below valid.
      ASSERT_EQ(playing.size(), 1u);
      const Vec3 fx = playing[0]->Object().transform.Position();
      EXPECT_NEAR(fx.x, at.x, 1e-5f);
      EXPECT_NEAR(fx.y, at.y, 1e-5f);
    }
    // Taken away so that it cannot touch the ship during the next case's frames.
    item.Object().SetActive(false);
    // Back to a single gun, so that no case starts with guns gained in an earlier one.
    Ship().gunCount = 1;
  }
}

}  // namespace
}  // namespace nf::testing
