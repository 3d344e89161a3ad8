// The house networks: the rewarded video's card and its one report, the
// interstitial's late close button, cards above every screen and across loads,
// and the fill: never, always, a rate drawn from the network's own generator.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ads_fixture.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"

namespace nf {
namespace {

// Boots a world with fill 1, where network A is the one entry in the rewarded list. The tests call
// the networks directly and read the outcome from the disabled AdManager.
class HouseAds : public testing::AdsWorld {
 protected:
  void SetUp() override {
    AdsWorld::SetUp();
    Boot([](AdManager& ads) { ads.listRewardedAdType = {RewardedAdType::NETWORK_A}; });
    // Held, not paid: with the AdManager disabled a report waits to be read.
    ads->SetEnabled(false);
  }

  float Progress() {
    SceneObject* bar = Ui("AdProgressBar");
    return bar ? bar->GetComponent<UIImage>()->FillAmount() : -1;
  }

  // Frames from the Play call until the card is gone.
  int FramesUntilClosed(HouseAdNetwork& network) {
    int frames = 0;
    // Steps before looking, so the frame that closes the card is counted. The cap turns a card
    // that stays up into a failed length check instead of a hang.
    do {
      Step(1);
      ++frames;
    } while (network.RewardedVideoShown() && frames < 2000);
    return frames;
  }

  // A button over the whole screen in the active scene: a screen under the card.
  int* ScreenUnderneath() {
    SceneObject& screen = world->ActiveScene().CreateObject("Underneath");
    UIRect& rect = screen.AddComponent<UIRect>();
    // Anchors at opposite corners with no extra size stretch the rect over its whole parent.
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {0, 0};
    screen.AddComponent<UIImage>();
    clicks_ = 0;
    screen.AddComponent<UIButton>().onClick.Add([this] { ++clicks_; });
    // Points into the fixture, so the count can be read after later taps; another call sets it
    // back to 0.
    return &clicks_;
  }

  // Goes by position, not by name as Tap does, so the press lands on whatever lies on top there.
  void TapCentre() {
    PressAt(world->screen.width / 2.0f, world->screen.height / 2.0f);
    Step(1);
    Release();
    Step(1);
  }

 private:
  int clicks_ = 0;
};

TEST_F(HouseAds, ARewardedVideoRunsItsLengthThenReportsFinished) {
  HouseAdNetwork& a = NetworkA();
  a.PlayRewardedVideo(0.01f);
  Step(2);
  ASSERT_TRUE(Showing("RewardedVideoAd"));
  EXPECT_TRUE(Showing("AdCloseButton")) << "closable at any time";
  EXPECT_LT(Progress(), 0.02f);
  StepSeconds(2.5f);
  EXPECT_NEAR(Progress(), 0.5f, 0.02f);
  EXPECT_FALSE(ads->IsCalledback());

  // Counts from the Play call: the 2 frames above, 2.5 s at 60 frames a second, then the rest. A 5
  // s video must give 300 to 302.
  const int frames = 2 + 150 + FramesUntilClosed(a);
  const int length = static_cast<int>(std::lround(a.settings.rewardedVideoLength * 60));
  EXPECT_GE(frames, length) << "not before its length";
  EXPECT_LE(frames, length + 2) << "the delay and the closing frame, nothing more";
  EXPECT_FALSE(Showing("RewardedVideoAd"));
  EXPECT_TRUE(ads->IsCalledback());
  EXPECT_TRUE(ads->IsRewarded());
}

TEST_F(HouseAds, ClosingARewardedVideoEarlyReportsUnfinished) {
  // Just after the start, midway and just before the end. Tap adds two frames, so 4.9 s (294
  // frames) still closes ahead of a 5 s video's frame 300.
  for (float closeAt : {0.1f, 2.0f, 4.9f}) {
    SCOPED_TRACE(closeAt);
    NetworkA().PlayRewardedVideo(0.01f);
    StepSeconds(closeAt);
    ASSERT_TRUE(Showing("RewardedVideoAd"));
    Tap("AdCloseButton");
    EXPECT_FALSE(Showing("RewardedVideoAd"));
    EXPECT_TRUE(ads->IsCalledback());
    EXPECT_FALSE(ads->IsRewarded());
    // Taking the first report clears IsCalledback, so a second one from the closed video would
    // show up in the check below.
    ads->SetEnabled(true);  // the next frame takes the report
    Step(1);
    ads->SetEnabled(false);
    StepSeconds(6);
    EXPECT_FALSE(ads->IsCalledback()) << "the cut-short video reports nothing more";
  }
}

TEST_F(HouseAds, AVideoThatCannotBeShownReportsUnfinishedInsideTheCall) {
  SetFill(0);
  // No frame is stepped before the two checks, so the report has to come from within this call.
  NetworkA().PlayRewardedVideo(0.01f);
  EXPECT_TRUE(ads->IsCalledback());
  EXPECT_FALSE(ads->IsRewarded());
  Step(2);
  EXPECT_FALSE(Showing("RewardedVideoAd"));
}

TEST_F(HouseAds, ASecondPlayWhileAVideoIsUnderWayJoinsIt) {
  NetworkA().PlayRewardedVideo(0.01f);
  Step(2);
  NetworkA().PlayRewardedVideo(0.01f);
  // The AdManager is still disabled, so a report made inside the second call would still be
  // waiting here.
  EXPECT_FALSE(ads->IsCalledback()) << "no early report that would end a revival under the player's eyes";
  StepSeconds(NetworkA().settings.rewardedVideoLength + 0.1f);
  EXPECT_TRUE(ads->IsCalledback());
  EXPECT_TRUE(ads->IsRewarded());
}

TEST_F(HouseAds, TheInterstitialsCloseButtonComesAfterItsWaitAndReportsNothing) {
  HouseAdNetwork& b = NetworkB();
  ASSERT_TRUE(b.InterstitialReady());
  b.PlayInterstitial(0.2f);
  StepSeconds(0.3f);
  ASSERT_TRUE(Showing("InterstitialAd"));
  EXPECT_FALSE(Showing("AdCloseButton"));
  // The card came up 0.2 s after the call and has been there 0.1 s. This brings it to 0.1 s short
  // of the close delay, and the next step to 0.2 s past it.
  StepSeconds(b.settings.interstitialCloseDelay - 0.2f);
  EXPECT_FALSE(Showing("AdCloseButton"));
  StepSeconds(0.3f);
  ASSERT_TRUE(Showing("AdCloseButton"));
  Tap("AdCloseButton");
  EXPECT_FALSE(Showing("InterstitialAd"));
  EXPECT_FALSE(ads->IsCalledback()) << "an interstitial has no outcome";
}

TEST_F(HouseAds, CardsLieAboveEveryScreenAndCatchItsTaps) {
  int* clicks = ScreenUnderneath();
  // With no wait the close button is there at once for the tap further down.
  NetworkB().settings.interstitialCloseDelay = 0;
  NetworkB().PlayInterstitial(0);
  Step(1);
  ASSERT_TRUE(NetworkB().InterstitialShown());
  std::vector<SceneObject*> hits;
  world->Ui().RaycastAll({world->screen.width / 2.0f, world->screen.height / 2.0f}, hits);
  ASSERT_FALSE(hits.empty());
  // The topmost hit may be a part of the card, so the loop climbs its parents until it meets the
  // card or the root.
  const SceneObject* top = hits.front();
  while (top->Parent() && top->Name() != "InterstitialAd") top = top->Parent();
  EXPECT_EQ(top->Name(), "InterstitialAd");
  TapCentre();
  EXPECT_EQ(*clicks, 0) << "the screen under the card got the tap";

  Tap("AdCloseButton");
  TapCentre();
  // Exactly 1 also shows that the tap on the close button did not fall through to the screen
  // below.
  EXPECT_EQ(*clicks, 1) << "with the card gone the screen takes taps again";
}

TEST_F(HouseAds, AVideoKeepsPlayingThroughASceneLoad) {
  NetworkA().PlayRewardedVideo(0.01f);
  StepSeconds(1);
  world->LoadScene(world->ActiveSceneName());
  Step(1);
  EXPECT_TRUE(Showing("RewardedVideoAd"));
  StepSeconds(NetworkA().settings.rewardedVideoLength);
  EXPECT_FALSE(Showing("RewardedVideoAd"));
  // `ads` was fetched before the load, so this also relies on the first AdManager outliving its
  // scene.
  EXPECT_TRUE(ads->IsRewarded());
}

// Asks for an interstitial `asks` times, showing each one that is there so the
// next ask is a new request; returns the answers.
std::vector<bool> Answers(HouseAdNetwork& network, int asks) {
  std::vector<bool> answers;
  for (int i = 0; i < asks; ++i) {
    const bool ready = network.InterstitialReady();
    answers.push_back(ready);
    // Without this a loaded ad would answer true again, and one lucky draw would count as many.
    if (ready) network.PlayInterstitial(0);
  }
  return answers;
}

int Filled(const std::vector<bool>& answers) {
  return static_cast<int>(std::count(answers.begin(), answers.end(), true));
}

// Equal bounds make 0 and 1 exact. Each ready ad is shown, so no case leaves a loaded one to be
// counted in the next.
TEST_F(HouseAds, NeverAndAlwaysAreExactAndARateIsTheShareOfFilledRequests) {
  const struct {
    float fill;
    double lo, hi;  // share of filled requests
  } cases[] = {{0, 0, 0}, {1, 1, 1}, {0.3f, 0.27, 0.33}, {0.75f, 0.72, 0.78}};
  // At 0.3 the standard deviation is sqrt(0.3 * 0.7 / 4000), about 0.007, against a margin of
  // 0.03. The fixed seed makes the result repeatable.
  const int asks = 4000;  // a rate's share lies within about 4.5 standard deviations
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fill);
    NetworkA().SetFill(c.fill, 21);
    const double share = Filled(Answers(NetworkA(), asks)) / static_cast<double>(asks);
    EXPECT_GE(share, c.lo);
    EXPECT_LE(share, c.hi);
  }
}

TEST_F(HouseAds, TheDrawsFollowTheSeedAndLeaveTheGamesDrawsAlone) {
  // A copy of the generator's state from before the requests, to compare with at the end.
  const Random untouched = world->random;
  NetworkA().SetFill(0.5f, 99);
  const std::vector<bool> first = Answers(NetworkA(), 64);
  NetworkA().SetFill(0.5f, 99);
  EXPECT_EQ(Answers(NetworkA(), 64), first) << "the same seed, the same fill";
  NetworkA().SetFill(0.5f, 100);
  // Two unrelated runs of 64 even draws agree by chance once in 2^64, so a match would mean a
  // shared stream.
  EXPECT_NE(Answers(NetworkA(), 64), first);
  NetworkB().SetFill(0.5f, 99);
  EXPECT_NE(Answers(NetworkB(), 64), first) << "each network draws from a stream of its own";

  Random copy = untouched;
  // A single draw taken by the requests would have moved the world's generator on, and its next
  // value would differ from the copy's.
  EXPECT_EQ(world->random.Value(), copy.Value()) << "ad requests made no draw of the game's";
}

TEST_F(HouseAds, ALoadedAdStaysReadyUntilItIsShown) {
  NetworkA().SetFill(1, 3);
  ASSERT_TRUE(NetworkA().RewardedVideoReady());
  // From here a new request cannot be filled, so a ready answer can only come from the ad already
  // loaded. For the same reason the answer turns false as soon as that ad is played.
  NetworkA().SetFill(0, 3);
  EXPECT_TRUE(NetworkA().RewardedVideoReady()) << "asked twice, loaded once";
  NetworkA().PlayRewardedVideo(0.01f);
  EXPECT_FALSE(NetworkA().RewardedVideoReady()) << "shown: the next one is a new request";
}

}  // namespace
}  // namespace nf
