// HouseAdNetwork: an advertisement network inside the game that shows the
// game's own ads: a banner strip, an interstitial card and a rewarded video card.
#pragma once
#include <cstdint>

#include "ads/ad_network_client.hpp"
#include "platform/pause_hold.hpp"
#include "platform/sequence.hpp"

namespace nf {

class SceneObject;
class UIButton;
class UIImage;
class UIText;

// The cards are UI children of the network's own object, which sits under the
// registry's object: they survive scene loads and draw above every screen of
// the active scene. Buttons carry names that scripts tap ("AdCloseButton").
// A card on screen pauses the world, since the player cannot see the game
// under it; the network's object runs while paused, so the card's own
// countdown, progress and close button go on.
class HouseAdNetwork : public AdNetworkClient {
 public:
  // Which of the two house looks (name, colours, headlines) the cards wear.
  enum class Brand { A = 0, B = 1 };

  struct Settings {
    // The chance that a load request is filled: 1 always, 0 never. Left
    // unconfigured a network has nothing to show; the app sets it from --ads.
    float fill = 0;
    std::uint32_t seed = 1;
    float interstitialCloseDelay = 2;  // seconds before the close button shows
    float rewardedVideoLength = 5;     // seconds to watch for the reward
    float bannerRetryDelay = 10;       // seconds between unfilled banner requests
  };

  // Reference pixels of the banner strip; screens keep their bottom row clear of it.
  static constexpr float kBannerHeight = 100;

  explicit HouseAdNetwork(Brand brand) : brand_(brand) {}

  Settings settings;
  Brand GetBrand() const { return brand_; }
  // A new fill and a generator of its own seeded from `seed` (and the brand),
  // so that ad requests never change the game's draws. Loaded ads stay loaded.
  void SetFill(float fill, std::uint32_t seed);

  void StartBanner(float delay) override;
  void PreloadInterstitial() override;
  void PreloadRewardedVideo() override;
  bool InterstitialReady() override;
  bool RewardedVideoReady() override;
  void PlayInterstitial(float delay) override;
  void PlayRewardedVideo(float delay) override;

  bool BannerShown() const;
  bool InterstitialShown() const;
  bool RewardedVideoShown() const;

  void OnCreate() override;

 private:
  // A full-screen card and the widgets a show rewrites.
  struct Card {
    SceneObject* root = nullptr;
    UIText* headline = nullptr;
    UIText* subline = nullptr;
    UIText* status = nullptr;
    UIButton* close = nullptr;
    UIImage* progress = nullptr;  // rewarded video only
    PauseHold pause;              // held while the card is on screen
  };

  // One load request: filled or not, by the fill and this network's own draws.
  bool Request();
  float NextDraw();
  Sequence ShowingBanner(float delay);
  Sequence ShowingInterstitial(float delay);
  Sequence ShowingRewardedVideo(float delay);
  void CloseInterstitial();
  void EndRewardedVideo(bool finished);
  static void Report(bool finished);

  // The look (house_ad_network_cards.cpp).
  void BuildWidgets();
  SceneObject& BuildBanner();
  Card BuildCard(const char* name, bool rewarded);
  // Shows the card with the next headline of this brand.
  void Present(Card& card);
  static void Dismiss(Card& card);
  static void WriteCountdown(UIText& label, const char* prefix, float secondsLeft);

  Brand brand_;
  std::uint32_t drawState_ = 0;
  bool interstitialLoaded_ = false;
  bool rewardedLoaded_ = false;
  bool bannerStarted_ = false;
  // From a rewarded video's Play call until its report.
  bool rewardedUnderWay_ = false;
  SequenceHandle interstitialRun_;
  SequenceHandle rewardedRun_;
  SceneObject* banner_ = nullptr;
  Card interstitial_;
  Card rewarded_;
  int shows_ = 0;  // picks the next headline
};

}  // namespace nf
