// The real main scene with its screens: the screen controller, taps on named
// elements as a player's finger makes them, and the house ads' fill.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "ads/ad_manager.hpp"
#include "game_fixture.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_system.hpp"
#include "ui/coin_reward_panel.hpp"
#include "ui/ui_manager.hpp"

namespace nf::testing {

class UiFixture : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(UIManager::Instance, nullptr) << "the main scene has no UIManager";
    // No browser and no share sheet from a test.
    Ui().openUrl = [this](const std::string& url) {
      openedUrls.push_back(url);
      return true;
    };
    ServiceRegistry::Instance->Share().handOver = [this](const ShareRequest&) { ++shares; };
  }

  UIManager& Ui() { return *UIManager::Instance; }
  CoinRewardPanel& RewardPanel() { return *Ui().rewardCoinsControl; }
  int Balance() { return ServiceRegistry::Instance->Coins().Balance(); }

  static bool Shown(const SceneObject* object) { return object->ActiveInHierarchy(); }
  static bool Shown(const Component* component) { return component->Object().ActiveInHierarchy(); }

  // The element's centre in screen pixels; fails the test when it is not on screen.
  Vec2 CentreOf(const std::string& name) {
    SceneObject* element = world->Ui().FindByName(name);
    EXPECT_NE(element, nullptr) << "no element named " << name << " on screen";
    if (!element) return {-1000, -1000};
    const ScreenRect r = element->GetComponent<UIRect>()->ScreenRectPx();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  }

  // Pressed in one frame and released over the same point in the next.
  void Tap(const std::string& name) {
    const Vec2 at = CentreOf(name);
    PressAt(at.x, at.y);
    Step(1);
    Release();
    Step(1);
  }

  // The lost game's screen, as a player reaches it: play, lose, wait.
  void ReachGameOverScreen() {
    StartPlaying();
    Game().GameOver();
    Step(31);
  }

  void SetAdFill(float fill) { ServiceRegistry::Instance->Ads().SetAdFill(fill, 1); }

  std::vector<std::string> openedUrls;
  int shares = 0;
};

}  // namespace nf::testing
