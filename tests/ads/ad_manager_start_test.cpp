// AdManager's start-up and readiness: the banner of the configured network,
// network B's loads ahead, the networks asked in order for a rewarded video,
// the remembered network that plays it, and the ball's hook while it lives.
#include <vector>

#include "ads_fixture.hpp"

namespace nf {
namespace {

using R = RewardedAdType;

// Adds nothing to testing::AdsWorld but the suite name. googletest builds a new fixture object for
// each test; a test that boots several times calls FreshWorld itself between its cases.
class Start : public testing::AdsWorld {};

TEST_F(Start, TheBannerOfTheConfiguredNetworkGoesUpAfterItsDelay) {
  const struct {
    BannerAdType type;
    bool onA, onB;
  } cases[] = {
      {BannerAdType::NONE, false, false},
      {BannerAdType::NETWORK_A, true, false},
      {BannerAdType::NETWORK_B, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Boot([&](AdManager& ads) {
      ads.bannerAdType = c.type;
      ads.showingBannerAdDelay = 0.5f;
    });
    // 0.4 s falls short of the 0.5 s delay, and the next 0.2 s bring the total to 0.6 s, just past
    // it. The pair of steps pins the delay from both sides.
    StepSeconds(0.4f);
    EXPECT_FALSE(Showing("AdBanner"));
    StepSeconds(0.2f);
    EXPECT_EQ(NetworkA().BannerShown(), c.onA);
    EXPECT_EQ(NetworkB().BannerShown(), c.onB);
    EXPECT_EQ(Showing("AdBanner"), c.onA || c.onB);
    // The next case boots again, so the banner and the elapsed time of this one must be gone
    // first.
    FreshWorld();
  }
}

TEST_F(Start, AnUnfilledBannerIsAskedForAgainLater) {
  Boot([](AdManager& ads) { ads.bannerAdType = BannerAdType::NETWORK_A; }, 0);
  StepSeconds(2);
  EXPECT_FALSE(NetworkA().BannerShown());
  // Fill alone brings no banner: the request that failed is over, and only the next one can profit
  // from it.
  SetFill(1);
  // The retry comes one retry delay after the first request, at 0.5 s.
  StepSeconds(NetworkA().settings.bannerRetryDelay - 2.1f);
  EXPECT_FALSE(NetworkA().BannerShown());
  // The clock now stands at the retry delay minus 0.1 s. One more second takes it to the delay
  // plus 0.9 s, past the retry due at the delay plus 0.5 s.
  StepSeconds(1);
  EXPECT_TRUE(NetworkA().BannerShown());
}

TEST_F(Start, OnlyNetworkBLoadsAheadAndOnlyWhatTheListsNameForIt) {
  const struct {
    const char* name;
    std::vector<ShowAdConfig> schedule;
    std::vector<RewardedAdType> rewarded;
    bool interstitialB, rewardedB;
  } cases[] = {
      {"interstitials on B",
       {{GameState::GameOver, 3, 0.2f, {InterstitialAdType::NETWORK_A, InterstitialAdType::NETWORK_B}}},
       {R::NETWORK_A},
       true,
       false},
      {"rewarded videos on B", {}, {R::NETWORK_A, R::NETWORK_B}, false, true},
      {"all on A", {{GameState::GameOver, 3, 0.2f, {InterstitialAdType::NETWORK_A}}}, {R::NETWORK_A}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Boot([&](AdManager& ads) {
      ads.listShowInterstitialAdConfig = c.schedule;
      ads.listRewardedAdType = c.rewarded;
    });
    // The fill goes; only what was loaded at start-up is still there.
    SetFill(0);
    EXPECT_EQ(NetworkB().InterstitialReady(), c.interstitialB);
    EXPECT_EQ(NetworkB().RewardedVideoReady(), c.rewardedB);
    // Network A is named in the lists too, yet holds nothing. The fill had to go before this
    // question, since asking A while it has fill makes it load.
    EXPECT_FALSE(NetworkA().InterstitialReady()) << "network A loads only when asked";
    EXPECT_FALSE(NetworkA().RewardedVideoReady());
    FreshWorld();
  }
}

TEST_F(Start, AsksTheNetworksInOrderAndRemembersTheLastThatWasReady) {
  // Booted without fill: nothing is loaded ahead.
  Boot([](AdManager& ads) { ads.listRewardedAdType = {R::NETWORK_B, R::NETWORK_A}; }, 0);
  NetworkA().SetFill(1, 5);
  EXPECT_TRUE(ads->IsRewardedVideoAdReady()) << "B has nothing, A is asked next";
  EXPECT_EQ(ads->ReadyAdType(), R::NETWORK_A);

  NetworkB().SetFill(1, 5);
  // A still holds its video from the question before, so B's answer shows that the list's order
  // decides, not what was loaded first.
  EXPECT_TRUE(ads->IsRewardedVideoAdReady());
  EXPECT_EQ(ads->ReadyAdType(), R::NETWORK_B) << "B comes first in the list";

  // Both loaded videos are used up: B's by the show, A's by a show of its own.
  ads->ShowRewardedVideoAd();
  StepSeconds(0.1f);
  ASSERT_TRUE(NetworkB().RewardedVideoShown());
  Tap("AdCloseButton");
  NetworkA().PlayRewardedVideo(0);
  Step(1);
  Tap("AdCloseButton");
  // Without this, the next question would load new videos and find one ready.
  SetFill(0);
  EXPECT_FALSE(ads->IsRewardedVideoAdReady());
  EXPECT_EQ(ads->ReadyAdType(), R::NETWORK_B) << "no answer: the last ready network stays";
}

TEST_F(Start, AnEmptyListIsNeverReady) {
  Boot([](AdManager&) {});
  EXPECT_FALSE(ads->IsRewardedVideoAdReady());
  // No network was asked, so the remembered one is still its starting value, network A.
  EXPECT_EQ(ads->ReadyAdType(), R::NETWORK_A);
}

TEST_F(Start, TheVideoPlaysOnTheRememberedNetworkWithoutAskingAgain) {
  Boot([](AdManager& ads) { ads.listRewardedAdType = {R::NETWORK_B, R::NETWORK_A}; }, 0);
  NetworkA().SetFill(1, 5);
  ASSERT_TRUE(ads->IsRewardedVideoAdReady());
  ASSERT_EQ(ads->ReadyAdType(), R::NETWORK_A);
  NetworkB().SetFill(1, 5);  // B would now answer first, but nobody asks
  // Plays on A, remembered from the single question above; asking again here would have switched
  // to B.
  ads->ShowRewardedVideoAd();
  StepSeconds(0.1f);
  EXPECT_TRUE(NetworkA().RewardedVideoShown());
  EXPECT_FALSE(NetworkB().RewardedVideoShown());
}

TEST_F(Start, WithoutAReadyAnswerTheVideoPlaysOnNetworkA) {
  Boot([](AdManager& ads) { ads.listRewardedAdType = {R::NETWORK_B}; });
  // The readiness question is never put, so the remembered network is still the initial A,
  // although the list names only B.
  ads->ShowRewardedVideoAd();
  StepSeconds(0.1f);
  EXPECT_TRUE(NetworkA().RewardedVideoShown());
  EXPECT_FALSE(NetworkB().RewardedVideoShown());
}

TEST_F(Start, TheBallAsksTheAdManagerWhileItLives) {
  Boot([](AdManager& ads) { ads.listRewardedAdType = {R::NETWORK_A}; }, 0);
  // Tests that the hook is set, without calling it; the next line calls it.
  ASSERT_TRUE(BallController::rewardedVideoReady);
  EXPECT_FALSE(BallController::rewardedVideoReady());
  // The hook is not set again, so the changed answer shows that it asks anew at every call.
  SetFill(1);
  EXPECT_TRUE(BallController::rewardedVideoReady());
  EXPECT_EQ(&ServiceRegistry::Instance->Ads(), ads);

  ads->Object().DestroyNow();
  EXPECT_FALSE(BallController::rewardedVideoReady) << "no hook into a destroyed AdManager";
  EXPECT_FALSE(ServiceRegistry::Instance->HasAds());
  EXPECT_EQ(ServiceRegistry::Instance->AdListener(), nullptr);
}

TEST_F(Start, AReloadedSceneKeepsTheFirstAdManagerAndItsCounts) {
  int builds = 0;
  auto build = [&](Scene& scene) {
    ++builds;
    SceneObject& registry = scene.CreateObject("ServiceRegistry");
    registry.AddComponent<ServiceRegistry>();
    // Made as a child of the registry, so that a duplicate registry takes its AdManager along when
    // it is destroyed.
    AdManager& made = scene.CreateObject("AdManager", &registry).AddComponent<AdManager>();
    made.listShowInterstitialAdConfig = {{GameState::GameOver, 3, 0.2f, {}}};
  };
  LoadScene(build, "Main");
  Step(1);
  AdManager* first = &ServiceRegistry::Instance->Ads();
  Raise(GameState::GameOver);
  world->LoadScene("Main");
  Step(2);
  // Proves that the reload really built a second registry and AdManager; otherwise the checks
  // below would pass without testing anything.
  ASSERT_EQ(builds, 2);
  EXPECT_EQ(&ServiceRegistry::Instance->Ads(), first);
  EXPECT_EQ(world->FindAll<AdManager>().size(), 1u) << "the copy went with the registry's copy";
  Raise(GameState::GameOver);
  // Two game overs against the schedule's 3 leave 1: one before the reload, one after. A count
  // begun anew by the reload would stand at 2.
  EXPECT_EQ(first->ShowAdCounts(), std::vector<int>{1}) << "start-up ran once; the count carried over";
}

}  // namespace
}  // namespace nf
