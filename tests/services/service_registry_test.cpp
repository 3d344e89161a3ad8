// The service registry: one instance for the run, carried over scene loads,
// with the copy that a reloaded scene brings destroying itself.
#include "services/service_registry.hpp"

#include "platform/scene.hpp"
#include "services_fixture.hpp"

namespace nf {
namespace {

class Registry : public testing::ServicesFixture {
 protected:
  // Counts the runs of the recipe. It proves that a reload really took place, and it gives each
  // build another MinReward, 10 and then 20, so that a test can tell whose settings are in force.
  int builds = 0;

  // The main scene as the game sets it up: the registry on a root object.
  void BuildMain(Scene& scene) {
    ++builds;
    // The settings are assigned after AddComponent has returned, so the services have to be built
    // from them later than that. Building them while the component is being added would miss these
    // values.
    ServiceRegistry& registry = scene.CreateObject("Services").AddComponent<ServiceRegistry>();
    registry.coinSettings.initialBalance = 75;
    registry.dailyRewardSettings.MinReward = 10 * builds;
    registry.shareSettings.cacheFolder = folder + "/shots";
    registry.makeShipSkins = [] { return std::vector<ShipSkin>{{"Needle", nullptr, {}}, {"Barge", nullptr, {}}}; };
    scene.CreateObject("Game");
  }
};

TEST_F(Registry, SurvivesASceneReloadAndTheArrivingCopyDestroysItself) {
  LoadScene([this](Scene& s) { BuildMain(s); }, "Main");
  ServiceRegistry* first = ServiceRegistry::Instance;
  ASSERT_NE(first, nullptr);
  // The registry's object has left the scene that made it for the persistent one, which is what
  // carries it over the reload below.
  EXPECT_EQ(world->PersistentScene().Find("Services"), &first->Object());
  EXPECT_EQ(world->ActiveScene().Find("Services"), nullptr);
  // State to recognise after the reload: 75 + 30 = 105 coins and a score of 12. Freshly made
  // services would show 75 and 0.
  first->Coins().Add(30);
  first->Score().Add(12);
  Step();

  world->LoadScene("Main");
  Step();
  // Without a second build the checks below would pass with no copy ever having arrived.
  ASSERT_EQ(builds, 2);
  EXPECT_NE(world->ActiveScene().Find("Game"), nullptr) << "the scene did reload";
  EXPECT_EQ(world->ActiveScene().Find("Services"), nullptr) << "the copy destroyed its own object at once";
  EXPECT_EQ(ServiceRegistry::Instance, first);
  // The copy must be gone from the world's own search too, not merely be passed over by Instance.
  EXPECT_EQ(world->FindAll<ServiceRegistry>().size(), 1u);
  EXPECT_EQ(first->Coins().Balance(), 105) << "the services kept their state";
  EXPECT_EQ(first->Score().Score(), 12);
  // The copy's recipe wrote 20 into its own settings; reading 10 shows that they did not reach the
  // running service.
  EXPECT_EQ(first->DailyReward().settings.MinReward, 10) << "the first registry's settings stay";
}

TEST_F(Registry, HandsTheRecipesSettingsToTheServicesItMakes) {
  LoadScene([this](Scene& s) { BuildMain(s); }, "Main");
  ServiceRegistry& registry = *ServiceRegistry::Instance;
  EXPECT_EQ(registry.Coins().Balance(), 75);
  EXPECT_EQ(registry.DailyReward().settings.MinReward, 10);
  // An assertion that stops the test, because the next line indexes the second skin.
  ASSERT_EQ(registry.Characters().Skins().size(), 2u);
  EXPECT_EQ(registry.Characters().Skins()[1].name, "Barge");
  EXPECT_EQ(registry.Sound().Clip(SoundCue::Tick).name, "Tick");
  EXPECT_EQ(registry.Share().ScreenshotPath(), registry.shareSettings.cacheFolder + "/Screenshot.png");
}

TEST_F(Registry, ClearsInstanceOnlyWhenTheInstanceItselfIsDestroyed) {
  LoadScene([this](Scene& s) { BuildMain(s); }, "Main");
  ServiceRegistry* first = ServiceRegistry::Instance;
  SceneObject& late = world->ActiveScene().CreateObject("Late");
  // A copy made by hand, outside any scene load: it is already marked as destroyed when
  // AddComponent returns.
  late.AddComponent<ServiceRegistry>();
  EXPECT_TRUE(late.Destroyed());
  EXPECT_EQ(ServiceRegistry::Instance, first) << "a destroyed copy leaves Instance alone";
  // Here the instance itself goes, so the static pointer must be cleared or it would be left
  // pointing at a destroyed component.
  first->Object().DestroyNow();
  EXPECT_EQ(ServiceRegistry::Instance, nullptr);
}

}  // namespace
}  // namespace nf
