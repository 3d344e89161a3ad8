// The coin reward panel of the main scene: one coin every 0.07 s with the
// Item cue, Rewarded one interval after the last, the sunburst for three
// seconds, and a reward that is never lost when the show is cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ui_rect.hpp"
#include "ui/ui_fixture.hpp"

namespace nf::testing {
namespace {

class CoinRewardPanelTest : public UiFixture {
 protected:
  int Count(const char* cue) { return static_cast<int>(std::count(Cues().begin(), Cues().end(), cue)); }
  void Begin(int coins) {
    RewardPanel().Object().SetActive(true);
    audio->Clear();
    start = Balance();
    RewardPanel().Play(coins);
  }
  int Credited() { return Balance() - start; }
  int start = 0;
};

TEST_F(CoinRewardPanelTest, CreditsOneCoinPerIntervalWithTheItemCueThenRewardedAndCloses) {
  constexpr int kCoins = 12;
  Begin(kCoins);
  EXPECT_EQ(Credited(), 1) << "the first coin comes at once";
  for (int frame = 1; frame <= 60; ++frame) {
    Step(1);
    const double elapsed = frame / 60.0;
    const int due = std::min(kCoins, static_cast<int>(std::floor(elapsed / 0.07 + 1e-4)) + 1);
    ASSERT_EQ(Credited(), due) << "at frame " << frame;
    ASSERT_EQ(Count("Item"), due);
    // Rewarded one interval after the last coin: 12 x 0.07 s = 0.84 s, frame 51.
    ASSERT_EQ(Count("Rewarded"), frame >= 51 ? 1 : 0) << "at frame " << frame;
    ASSERT_EQ(RewardPanel().sunburst->ActiveSelf(), frame >= 51);
  }
  Step(51 + 179 - 60);
  EXPECT_TRUE(Shown(&RewardPanel())) << "closed before the sunburst's three seconds";
  Step(1);
  EXPECT_FALSE(Shown(&RewardPanel()));
  EXPECT_EQ(Credited(), kCoins);
}

TEST_F(CoinRewardPanelTest, CoinsFlyFromThePileToTheCounter) {
  Begin(3);
  const Vec2 pile = RewardPanel().coinSource->ScreenPosition();
  const Vec2 counter = Ui().coinImgTrans->ScreenPosition();
  UIRect* flying = nullptr;
  for (UIRect* coin : RewardPanel().flyingCoins) {
    if (coin->Object().ActiveSelf()) flying = coin;
  }
  ASSERT_NE(flying, nullptr) << "no coin took off with the first credit";
  const float start = (flying->ScreenPosition() - counter).Length();
  Step(15);
  EXPECT_LT((flying->ScreenPosition() - counter).Length(), start);
  EXPECT_GT((flying->ScreenPosition() - pile).Length(), 1.0f);
  Step(30);
  EXPECT_FALSE(flying->Object().ActiveSelf()) << "a landed coin goes back to the pool";
}

TEST_F(CoinRewardPanelTest, ZeroCoinsStillPlaysRewardedAndTheSunburst) {
  Begin(0);
  EXPECT_EQ(Credited(), 0);
  EXPECT_EQ(Count("Rewarded"), 1);
  EXPECT_TRUE(RewardPanel().sunburst->ActiveSelf());
  Step(180);
  EXPECT_FALSE(Shown(&RewardPanel()));
}

TEST_F(CoinRewardPanelTest, HidingThePanelCutsTheShowButPaysTheWholeReward) {
  Begin(40);
  Step(10);
  ASSERT_LT(Credited(), 40);
  RewardPanel().Object().SetActive(false);
  EXPECT_EQ(Credited(), 40);
  EXPECT_EQ(RewardPanel().CoinsLeft(), 0);
  Step(120);
  EXPECT_EQ(Credited(), 40) << "paid twice";
}

TEST_F(CoinRewardPanelTest, ANewRewardWhileOneRunsPaysTheFirstInFull) {
  Begin(30);
  Step(5);
  RewardPanel().Play(10);
  EXPECT_EQ(Credited(), 31) << "the rest of the first and the first coin of the second";
  Step(120);
  EXPECT_EQ(Credited(), 40);
}

// "TAP TO COLLECT" holds wherever the tap lands: on the dimmed screen, on
// the card with the amount and its hint, on the coin pile.
TEST_F(CoinRewardPanelTest, ATapAnywhereOnThePanelPaysTheRestAndClosesIt) {
  for (const char* part : {"RewardBackdrop", "AmountCard", "CollectHint", "Amount", "RewardCoin"}) {
    SCOPED_TRACE(part);
    Begin(55);
    Step(3);
    ASSERT_LT(Credited(), 55);
    Tap(part);
    EXPECT_FALSE(Shown(&RewardPanel()));
    EXPECT_EQ(Credited(), 55);
  }
}

TEST_F(CoinRewardPanelTest, StartRewardShowsThePanelAfterItsDelay) {
  const int before = Balance();
  Ui().StartReward(0.5f, 10);
  Step(29);
  EXPECT_FALSE(Shown(&RewardPanel()));
  EXPECT_EQ(Balance(), before);
  Step(1);
  EXPECT_TRUE(Shown(&RewardPanel()));
  EXPECT_EQ(Balance(), before + 1);
}

}  // namespace
}  // namespace nf::testing
