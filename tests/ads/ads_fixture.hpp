// Two ways to test the ads: the real main scene (AdsGame), and a small world
// with only the registry and an AdManager configured by the test (AdsWorld),
// where the game's state changes are raised on the event directly.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "ads/ad_manager.hpp"
#include "ads/house_ad_network.hpp"
#include "game_fixture.hpp"
#include "platform/scene.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_system.hpp"
#include "services/service_registry.hpp"

namespace nf::testing {

// Taps and looks at UI elements as a player would.
template <typename Base>
class AdsTouch : public Base {
 protected:
  // The active UI element of that name, top of the hierarchy order first.
  SceneObject* Ui(std::string_view name) { return this->world->Ui().FindByName(name); }
  bool Showing(std::string_view name) { return Ui(name) != nullptr; }

  // A finger's tap on the element's centre: down for one frame, up in the next.
  void Tap(std::string_view name) {
    SceneObject* object = Ui(name);
    ASSERT_NE(object, nullptr) << "nothing named " << name << " on screen";
    const ScreenRect r = object->GetComponent<UIRect>()->ScreenRectPx();
    this->PressAt(r.x + r.w / 2, r.y + r.h / 2);
    this->Step(1);
    this->Release();
    this->Step(1);
  }

  void StepSeconds(float seconds) { this->Step(static_cast<int>(seconds * 60 + 0.5f)); }

  HouseAdNetwork& NetworkA() { return ServiceRegistry::Instance->Ads().NetworkA(); }
  HouseAdNetwork& NetworkB() { return ServiceRegistry::Instance->Ads().NetworkB(); }
  void SetFill(float fill) { ServiceRegistry::Instance->Ads().SetAdFill(fill, 11); }
};

// The real main scene with its AdManager (the scene set-up's values).
class AdsGame : public AdsTouch<GameFixture> {
 protected:
  AdManager* ads = nullptr;

  void SetUp() override {
    GameFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ServiceRegistry::Instance->HasAds()) << "the main scene must add its AdManager under the registry";
    ads = &ServiceRegistry::Instance->Ads();
  }
};

// A registry and an AdManager alone; `configure` enters the editor's values
// and the fill is set as the app does, both before the first frame.
class AdsWorld : public AdsTouch<ServicesFixture> {
 protected:
  AdManager* ads = nullptr;

  void SetUp() override {
    ServicesFixture::SetUp();
    ResetGameStatics();
  }
  void TearDown() override {
    ServicesFixture::TearDown();
    ResetGameStatics();
  }

  void Boot(const std::function<void(AdManager&)>& configure, float fill = 1) {
    // By value: a reload of the scene runs the recipe again.
    LoadScene([configure](Scene& scene) {
      SceneObject& registry = scene.CreateObject("ServiceRegistry");
      registry.AddComponent<ServiceRegistry>();
      configure(scene.CreateObject("AdManager", &registry).AddComponent<AdManager>());
    });
    ads = &ServiceRegistry::Instance->Ads();
    SetFill(fill);
    Step(1);
  }

  // A new app run for the next case of a table.
  void FreshWorld() {
    world.reset();
    ResetGameStatics();
    world = std::make_unique<World>(7);
    world->SetPrefs(prefs.get());
    ads = nullptr;
  }

  void Raise(GameState state) { GameManager::GameStateChanged.Invoke(state); }
};

}  // namespace nf::testing
