// The interstitial schedule: every Nth occurrence of a counted state, entries
// counted on their own, networks tried in order, a due interstitial that no
// network serves skipped, counting only while enabled and across scene reloads.
#include <string>
#include <vector>

#include "ads_fixture.hpp"

namespace nf {
namespace {

using A = InterstitialAdType;

constexpr GameState kOver = GameState::GameOver;
constexpr GameState kPlay = GameState::Playing;
constexpr GameState kRevive = GameState::Revive;

class Schedule : public testing::AdsWorld {
 protected:
  void BootWith(std::vector<ShowAdConfig> schedule, float fill = 1) {
    Boot([&](AdManager& ads) { ads.listShowInterstitialAdConfig = schedule; }, fill);
    // Closable at once, so that each change's interstitial can be put away.
    NetworkA().settings.interstitialCloseDelay = 0;
    NetworkB().settings.interstitialCloseDelay = 0;
  }

  // Which networks show an interstitial after this change ("", "A", "B", "AB");
  // the cards are closed again afterwards.
  std::string AfterChange(GameState state) {
    Raise(state);
    StepSeconds(0.25f);
    std::string shown;
    if (NetworkA().InterstitialShown()) shown += "A";
    if (NetworkB().InterstitialShown()) shown += "B";
    for (int i = 0; i < 2 && Showing("AdCloseButton"); ++i) Tap("AdCloseButton");
    return shown;
  }

  std::vector<std::string> Run(const std::vector<GameState>& changes) {
    std::vector<std::string> shown;
    for (GameState state : changes) shown.push_back(AfterChange(state));
    return shown;
  }
};

TEST_F(Schedule, ShowsOnEveryNthOccurrenceOfTheCountedStates) {
  using V = std::vector<std::string>;
  const struct {
    const char* name;
    std::vector<ShowAdConfig> schedule;
    std::vector<GameState> changes;
    V shown;
  } cases[] = {
      {"every third game over",
       {{kOver, 3, 0.2f, {A::NETWORK_A}}},
       {kOver, kOver, kOver, kPlay, kOver, kOver, kOver},
       V{"", "", "A", "", "", "", "A"}},
      {"a count of 1", {{kOver, 1, 0.2f, {A::NETWORK_A}}}, {kOver, kOver}, V{"A", "A"}},
      {"a count of 0", {{kOver, 0, 0.2f, {A::NETWORK_A}}}, {kOver, kOver}, V{"A", "A"}},
      {"a negative count", {{kOver, -2, 0.2f, {A::NETWORK_A}}}, {kOver, kOver}, V{"A", "A"}},
      {"only its own state counts",
       {{kRevive, 2, 0.2f, {A::NETWORK_B}}},
       {kRevive, kOver, kPlay, kRevive},
       V{"", "", "", "B"}},
      {"two entries for one state both show",
       {{kOver, 1, 0.2f, {A::NETWORK_A}}, {kOver, 2, 0.2f, {A::NETWORK_B}}},
       {kOver, kOver},
       V{"A", "AB"}},
      {"the first ready network in the list", {{kOver, 1, 0.2f, {A::NETWORK_B, A::NETWORK_A}}}, {kOver}, V{"B"}},
      {"an entry without networks", {{kOver, 1, 0.2f, {}}}, {kOver}, V{""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BootWith(c.schedule);
    EXPECT_EQ(Run(c.changes), c.shown);
    FreshWorld();
  }
}

TEST_F(Schedule, ADueInterstitialThatNoNetworkServesIsSkippedAndTheCountStartsOver) {
  // Booted without fill, so that network B has nothing loaded ahead.
  BootWith({{kOver, 2, 0.2f, {A::NETWORK_B, A::NETWORK_A}}}, 0);
  EXPECT_EQ(Run({kOver, kOver}), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(ads->ShowAdCounts(), std::vector<int>{2}) << "reset although nothing showed";
  SetFill(1);
  EXPECT_EQ(Run({kOver, kOver}), (std::vector<std::string>{"", "B"})) << "due again only after a full count";
  NetworkB().SetFill(0, 3);
  EXPECT_EQ(Run({kOver, kOver}), (std::vector<std::string>{"", "A"})) << "B not ready: A is asked";
}

TEST_F(Schedule, CountsOnlyWhileEnabled) {
  BootWith({{kOver, 2, 0.2f, {A::NETWORK_A}}});
  ads->SetEnabled(false);
  EXPECT_EQ(Run({kOver, kOver, kOver}), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(ads->ShowAdCounts(), std::vector<int>{2});
  ads->SetEnabled(true);
  EXPECT_EQ(Run({kOver, kOver}), (std::vector<std::string>{"", "A"}));
}

TEST_F(Schedule, TheDelayRunsBeforeTheCardShows) {
  BootWith({{kOver, 1, 0.5f, {A::NETWORK_A}}});
  Raise(kOver);
  StepSeconds(0.45f);
  EXPECT_FALSE(NetworkA().InterstitialShown());
  StepSeconds(0.1f);
  EXPECT_TRUE(NetworkA().InterstitialShown());
}

// The main scene's own schedule: every third lost game, network B first.
class MainSchedule : public testing::AdsGame {};

TEST_F(MainSchedule, CountsLostGamesAcrossRestartsAndARevivedLossOnce) {
  SetFill(1);
  const int games = 7;
  for (int g = 1; g <= games; ++g) {
    SCOPED_TRACE(g);
    if (g > 1) {
      GameManager::isRestart = true;  // as the restart button
      ReloadMain();
      Step(1);  // the new scene starts and goes straight to play
    }
    Game().SetGameState(GameState::Playing);
    if (g == 2) Game().Revive();  // the offer is skipped: one lost game, one count
    Game().GameOver();
    StepSeconds(0.3f);
    EXPECT_EQ(NetworkB().InterstitialShown(), g % 3 == 0);
    EXPECT_FALSE(NetworkA().InterstitialShown());
    EXPECT_EQ(ads->ShowAdCounts(), std::vector<int>{3 - g % 3});
    if (g % 3 == 0) {
      EXPECT_FALSE(Showing("AdCloseButton")) << "the close button waits";
      StepSeconds(NetworkB().settings.interstitialCloseDelay);
      Tap("AdCloseButton");
      EXPECT_FALSE(NetworkB().InterstitialShown());
    }
  }
}

}  // namespace
}  // namespace nf
