// The nine pools, the two effects and their return timing, and bullets fired
// from the pool, through the real main scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "field/ball_controller.hpp"
#include "field/bullet_controller.hpp"
#include "field/item_controller.hpp"
#include "game_fixture.hpp"
#include "platform/particle_system.hpp"
#include "progression/data_controller.hpp"

namespace nf::testing {
namespace {

using PoolTest = GameFixture;

// A take operation seen through the scene object it hands out.
struct PoolCase {
  const char* name;
  SceneObject* (*take)(GameManager&);
  std::size_t (*size)(const GameManager&);
  SceneObject* GameManager::*templ;
};

template <typename T, T* (GameManager::*Take)(), std::vector<T*> GameManager::*List>
PoolCase Pool(const char* name, SceneObject* GameManager::*templ) {
  return {name, [](GameManager& g) { return &(g.*Take)()->Object(); },
          [](const GameManager& g) { return (g.*List).size(); }, templ};
}

const PoolCase kPools[] = {
    Pool<BallController, &GameManager::GetBallControl, &GameManager::listBallControl>("ball", &GameManager::ballTemplate),
    Pool<BulletController, &GameManager::GetBulletControl, &GameManager::listBulletControl>(
        "bullet", &GameManager::bulletTemplate),
    Pool<ParticleSystem, &GameManager::GetBulletExplode, &GameManager::listBulletExplode>(
        "bullet hit", &GameManager::bulletExplodeTemplate),
    Pool<ParticleSystem, &GameManager::GetBallExplodeParticle, &GameManager::listBallExplodeParticle>(
        "explosion", &GameManager::ballExplodeParticleTemplate),
    Pool<ItemController, &GameManager::GetCoinItem, &GameManager::listCoin>("coin", &GameManager::coinTemplate),
    Pool<ItemController, &GameManager::GetHiddenGunsItem, &GameManager::listHiddenGunsItem>(
        "hidden guns", &GameManager::hiddenGunsItemTemplate),
    Pool<ItemController, &GameManager::GetMissileItem, &GameManager::listMissileItem>(
        "missile item", &GameManager::missileItemTemplate),
    Pool<ItemController, &GameManager::GetBombItem, &GameManager::listBombItem>("bomb item",
                                                                              &GameManager::bombItemTemplate),
    Pool<ItemController, &GameManager::GetLaserItem, &GameManager::listLaserItem>(
        "laser item", &GameManager::laserItemTemplate),
};

TEST_F(PoolTest, AnEmptyPoolClonesItsOwnTemplateAndHandsTheSameFreeMemberOutUntilActivated) {
  for (const PoolCase& pool : kPools) {
    SCOPED_TRACE(pool.name);
    ASSERT_EQ(pool.size(Game()), 0u) << "nothing is pooled before play";
    // Clones wait ready outside the list, so growing it in play builds nothing.
    Scene& scene = Game().Object().GetScene();
    const std::size_t ready = scene.Reserved(*(Game().*pool.templ));
    EXPECT_GT(ready, 0u);
    SceneObject* first = pool.take(Game());
    EXPECT_EQ(scene.Reserved(*(Game().*pool.templ)), ready - 1) << "the first member is a ready clone";
    EXPECT_EQ(pool.size(Game()), 1u);
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(first->Name(), (Game().*pool.templ)->Name() + "(Clone)");
    EXPECT_EQ(first->transform.Position(), Vec3(0, 0, 0));
    EXPECT_EQ(pool.take(Game()), first) << "a member taken but not activated is still free";
    EXPECT_EQ(pool.size(Game()), 1u);
  }
}

TEST_F(PoolTest, ATakeReturnsTheFirstInactiveMemberInListOrder) {
  for (const PoolCase& pool : kPools) {
    SCOPED_TRACE(pool.name);
    SceneObject* one = pool.take(Game());
    one->SetActive(true);
    SceneObject* two = pool.take(Game());
    two->SetActive(true);
    SceneObject* three = pool.take(Game());
    ASSERT_NE(one, two);
    ASSERT_NE(two, three);
    EXPECT_EQ(pool.take(Game()), three);
    one->SetActive(false);
    EXPECT_EQ(pool.take(Game()), one);
    EXPECT_EQ(pool.size(Game()), 3u) << "a pool grows only when every member is in use";
    two->SetActive(false);
  }
}

// Six members in use go back (lower case) or out again without a take
// (upper case: something else activated it) in the given order; after every
// change a take hands out the first free member in list order, or a new
// member when none is free, and never one in use.
TEST_F(PoolTest, ATakeFollowsMembersGoingBackAndOutInAnyOrder) {
  const struct {
    const char* name;
    const char* changes;
  } cases[] = {
      {"first to last", "abcdef"},
      {"last to first", "fedcba"},
      {"scattered", "dbfaec"},
      {"back and out again", "cCaAfbB"},
      {"all back, then out from the end", "abcdefFEDCBA"},
  };
  constexpr std::size_t kMembers = 6;
  for (const PoolCase& pool : kPools) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << pool.name << ", " << c.name);
      std::vector<SceneObject*> members;
      for (std::size_t i = 0; i < kMembers; ++i) {
        members.push_back(pool.take(Game()));
        members.back()->SetActive(true);
      }
      const std::size_t grown = pool.size(Game());
      for (const char* change = c.changes; *change; ++change) {
        const bool out = std::isupper(static_cast<unsigned char>(*change));
        members[static_cast<std::size_t>(std::tolower(static_cast<unsigned char>(*change)) - 'a')]->SetActive(out);
        SceneObject* taken = pool.take(Game());
        const auto first = std::find_if(members.begin(), members.end(), [](SceneObject* m) { return !m->ActiveSelf(); });
        if (first == members.end()) {
          EXPECT_EQ(std::find(members.begin(), members.end(), taken), members.end()) << "none is free: a new member";
          EXPECT_FALSE(taken->ActiveSelf());
        } else {
          EXPECT_EQ(taken, *first) << "after change " << *change;
        }
      }
      EXPECT_LE(pool.size(Game()), grown + 1) << "the pool grows only when every member is in use";
      for (SceneObject* m : members) m->SetActive(false);
    }
  }
}

TEST_F(PoolTest, ItemPoolsHandOutTheirOwnKind) {
  EXPECT_EQ(Game().GetCoinItem()->itemType, ItemType::COIN);
  EXPECT_EQ(Game().GetHiddenGunsItem()->itemType, ItemType::HIDDEN_GUNS);
  EXPECT_EQ(Game().GetMissileItem()->itemType, ItemType::MISSILE);
  EXPECT_EQ(Game().GetBombItem()->itemType, ItemType::BOMB);
  EXPECT_EQ(Game().GetLaserItem()->itemType, ItemType::LASER);
}

TEST_F(PoolTest, TwoExplosionsInOneFrameUseTwoMembers) {
  Game().PlayBallExplode({1, 2, 5});
  Game().PlayBallExplode({-1, 3, 0});
  ASSERT_EQ(Game().listBallExplodeParticle.size(), 2u);
  const ParticleSystem& a = *Game().listBallExplodeParticle[0];
  const ParticleSystem& b = *Game().listBallExplodeParticle[1];
  EXPECT_TRUE(a.Object().ActiveSelf());
  EXPECT_TRUE(b.Object().ActiveSelf());
  EXPECT_EQ(a.Object().transform.Position(), Vec3(1, 2, 0)) << "effects sit in the play-field plane";
  EXPECT_EQ(b.Object().transform.Position(), Vec3(-1, 3, 0));
  EXPECT_TRUE(a.IsPlaying());
}

// The two pooled effects: which pool each comes from and what plays it.
struct EffectCase {
  const char* name;
  ParticleSystem* (GameManager::*take)();
  void (*play)(GameManager&);
};
const EffectCase kEffectCases[] = {
    {"explosion", &GameManager::GetBallExplodeParticle, [](GameManager& g) { g.PlayBallExplode({0, 0, 0}); }},
    {"bullet hit", &GameManager::GetBulletExplode, [](GameManager& g) { g.PlayBulletExplore({0, 0, 0}, {0, 1}); }},
};

// The effect goes back on the first frame after its start-lifetime multiplier
// in seconds, whatever its particles are doing.
TEST_F(PoolTest, EffectsReturnOnTheFirstFrameAfterTheirLifetimeMultiplier) {
  for (const EffectCase& c : kEffectCases) {
    SCOPED_TRACE(c.name);
    // The member the effect will use, with a lifetime of half a second
    // (30 frames) and particles that live far longer.
    ParticleSystem* effect = (Game().*c.take)();
    effect->main.startLifetimeMultiplier = 0.5f;
    effect->main.startLifetime = 10;
    c.play(Game());
    ASSERT_TRUE(effect->Object().ActiveSelf());
    Step(29);
    EXPECT_TRUE(effect->Object().ActiveSelf()) << "back too early";
    Step(1);
    EXPECT_FALSE(effect->Object().ActiveSelf()) << "not back on the frame its time ran out";
  }
}

// An effect whose burst ends before its wait goes back in the frame its last
// particle dies; the end of that first wait then leaves the member's next
// burst alone.
TEST_F(PoolTest, EffectsReturnOnceTheirLastParticleIsGoneAndALateWaitSparesTheNextBurst) {
  for (const EffectCase& c : kEffectCases) {
    SCOPED_TRACE(c.name);
    // Particles of a quarter second (15 frames), a wait of a whole one.
    ParticleSystem* effect = (Game().*c.take)();
    effect->main.startLifetime = 0.25f;
    effect->main.startLifetimeMultiplier = 1;
    effect->ring = true;
    c.play(Game());
    ASSERT_TRUE(effect->Object().ActiveSelf());
    Step(14);
    EXPECT_TRUE(effect->Object().ActiveSelf()) << "back while its particles still fly";
    EXPECT_TRUE(effect->IsPlaying());
    Step(1);
    EXPECT_FALSE(effect->Object().ActiveSelf()) << "not back when its last particle died";
    EXPECT_EQ((Game().*c.take)(), effect) << "free for the next burst";

    // The same member out again, now with particles that outlive the first wait.
    Step(15);
    effect->main.startLifetime = 10;
    c.play(Game());
    Step(40);  // past the end of the first burst's wait
    EXPECT_TRUE(effect->Object().ActiveSelf()) << "the first wait ended the second burst";
    EXPECT_TRUE(effect->IsPlaying());
    Step(20);  // past the end of its own wait
    EXPECT_FALSE(effect->Object().ActiveSelf());
  }
}

TEST_F(PoolTest, ABulletHitFacesBackTowardsTheBullet) {
  Game().PlayBulletExplore({2, 3, 4}, {1, 0});
  ASSERT_EQ(Game().listBulletExplode.size(), 1u);
  const SceneObject& effect = Game().listBulletExplode[0]->Object();
  EXPECT_TRUE(effect.ActiveSelf());
  EXPECT_TRUE(Game().listBulletExplode[0]->IsPlaying());
  EXPECT_EQ(effect.transform.Position(), Vec3(2, 3, 0));
  const Vec2 up = effect.transform.Up();
  EXPECT_NEAR(up.x, -1, 1e-5);
  EXPECT_NEAR(up.y, 0, 1e-5);
}

TEST_F(PoolTest, AFiredBulletFliesAtTheUpgradedSpeedAlongTheUnnormalisedDirection) {
  GamePrefs::Get().SetInt(DataController::BP_Level_PPK, 10);
  Game().FireBullet({1, -2, 3}, {1, 1});
  ASSERT_EQ(Game().listBulletControl.size(), 1u);
  BulletController& bullet = *Game().listBulletControl[0];
  EXPECT_TRUE(bullet.Object().ActiveSelf());
  EXPECT_EQ(bullet.movingSpeed, 47.999992f);
  EXPECT_EQ(bullet.movingDirection, Vec2(1, 1));
  const Vec3 start = bullet.GetTransform().Position();
  EXPECT_EQ(start.z, 0);
  Step(1);
  const Vec3 after = bullet.GetTransform().Position();
  EXPECT_NEAR(after.x - start.x, 47.999992f / 60, 1e-4);
  EXPECT_NEAR(after.y - start.y, 47.999992f / 60, 1e-4);
}

}  // namespace
}  // namespace nf::testing
