// What the ad orchestration needs of an advertisement network, and the one
// call through which a network reports how a rewarded video ended.
#pragma once
#include "platform/component.hpp"

namespace nf {

// The receiver of a rewarded video's outcome (the game's ad orchestration).
// The call only records the outcome; the receiver acts on it in its next
// frame step, never inside the network's own call.
class RewardedVideoListener {
 public:
  virtual void OnRewardedVideoClosed(bool isFinishedVideo) = 0;

 protected:
  ~RewardedVideoListener() = default;
};

// One client per network, a component on an object of its own: the Play and
// Start calls run as sequences there, not on the caller's object.
class AdNetworkClient : public Component {
 public:
  // After `delay` seconds, loads and shows a banner and keeps it up.
  virtual void StartBanner(float delay) = 0;
  // Begins to load, so that a later readiness question can answer yes.
  virtual void PreloadInterstitial() = 0;
  virtual void PreloadRewardedVideo() = 0;
  // Answers at once whether one can be shown now.
  virtual bool InterstitialReady() = 0;
  virtual bool RewardedVideoReady() = 0;
  // After `delay` seconds shows an interstitial; no outcome is reported.
  virtual void PlayInterstitial(float delay) = 0;
  // After `delay` seconds shows a rewarded video, then reports once to the
  // registry's listener: true when watched to the end, false when closed
  // early. A video that cannot be shown reports false at once, so nobody
  // waits for a video that never comes. A call while this network's video is
  // already under way joins it: that video's one report answers both.
  virtual void PlayRewardedVideo(float delay) = 0;
};

}  // namespace nf
