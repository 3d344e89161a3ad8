// The menu screens in a headless world: boots any registered scene first (as
// a cold start) or goes there from the main scene, taps UI elements by name,
// and sets the coin balance.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game_fixture.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_system.hpp"
#include "platform/ui_text.hpp"

namespace nf::testing {

class ScreensFixture : public GameWorldFixture {
 protected:
  // Starts the app in `scene`, as if it were the first one loaded, and runs
  // its first frame (the scene has started).
  void Boot(const std::string& scene) {
    BootWorld(scene);
    Step(1);
  }

  // Leaves for `scene` as a button would (the load happens at the end of a
  // frame), then runs the new scene's first frame.
  void GoTo(const std::string& scene) {
    world->LoadScene(scene);
    Step(1);
    Step(1);
  }

  SceneObject& Ui(std::string_view name) {
    SceneObject* object = world->Ui().FindByName(name);
    EXPECT_NE(object, nullptr) << "no active UI element named " << name;
    if (!object) throw std::runtime_error("missing UI element");
    return *object;
  }

  Vec2 CentreOf(std::string_view name) {
    const ScreenRect r = Ui(name).GetComponent<UIRect>()->ScreenRectPx();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }

  // A finger's tap: down for one frame, up in the next.
  void TapAt(Vec2 point) {
    PressAt(point.x, point.y);
    Step(1);
    Release();
    Step(1);
  }
  void Tap(std::string_view name) { TapAt(CentreOf(name)); }

  void SetCoins(int balance) {
    CoinWallet& coins = ServiceRegistry::Instance->Coins();
    coins.Remove(coins.Balance());
    coins.Add(balance);
  }
  int Coins() const { return ServiceRegistry::Instance->Coins().Balance(); }

  std::string Text(std::string_view name) { return Ui(name).GetComponent<UIText>()->text; }
  const std::vector<std::string>& Cues() const { return audio->Played(); }
};

}  // namespace nf::testing
