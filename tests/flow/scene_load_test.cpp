// Leaving the main scene: the delayed load, what survives it (the stock store,
// the restart flag), and the screenshot texture of the game-over screen.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game_fixture.hpp"
#include "platform/file_io.hpp"
#include "platform/texture.hpp"

namespace nf::testing {
namespace {

using SceneLoadTest = GameFixture;

// Covers what a scene load replaces and what it keeps, then how LoadedScrenshot turns the saved
// file into a texture. The load tests change something in the old scene, let LoadScene or
// ReloadMain run, and look again afterwards: the controller is new, while isRestart and the
// ItemsManager carry over. The screenshot tests start from a known file at Path(), or none, and
// check the size and pixels of the result.
TEST_F(SceneLoadTest, LoadingSceneWaitsItsDelayBeforeLoading) {
  // Marks the old controller: a new one may well sit at the same address.
  Game().reviveCountDownTime = 99;
  GameManager::isRestart = true;
  Game().LoadScene(FirstSceneName(), 2.0f);
  // At 60 frames per second 119 frames are about 1.98 s, one frame short of the 2 s delay; the
  // next Step completes it.
  Step(119);
  EXPECT_EQ(Game().reviveCountDownTime, 99) << "loaded before two seconds had passed";
  Step(1);
  EXPECT_EQ(Game().reviveCountDownTime, 4.0f) << "not loaded once two seconds had passed";
  EXPECT_EQ(world->ActiveSceneName(), FirstSceneName());
  EXPECT_TRUE(GameManager::isRestart) << "the flag crosses the load";
  Step(1);
  EXPECT_EQ(Game().GameState(), GameState::Playing) << "a restarted scene plays at once";
}

TEST_F(SceneLoadTest, TheStockStoreSurvivesAReloadAndItsCopyRemovesItself) {
  ItemsManager* store = ItemsManager::Instance;
  ASSERT_NE(store, nullptr);
  ItemsManager::Instance->AddBomb(4);
  // With the key gone, a copy that initialised stock would write it back.
  GamePrefs::Get().DeleteKey(ItemsManager::PPK_MISSILE);
  ReloadMain();
  // Gives the reloaded scene's own ItemsManager the frames it needs to remove itself in favour of
  // the surviving one.
  Step(2);
  EXPECT_EQ(ItemsManager::Instance, store);
  EXPECT_EQ(world->FindAll<ItemsManager>().size(), 1u);
  EXPECT_EQ(store->Bombs(), 5);
  EXPECT_FALSE(GamePrefs::Get().HasKey(ItemsManager::PPK_MISSILE));
  EXPECT_EQ(world->FindAll<ServiceRegistry>().size(), 1u);
}

class ScreenshotTest : public GameFixture {
 protected:
  std::string Path() { return ServiceRegistry::Instance->Share().ScreenshotPath(); }
  static bool AllTransparent(const Texture2D& t) {
    // Pixels are four bytes each with alpha last, so this visits bytes 3, 7, 11 and so on. An
    // empty buffer counts as transparent too, so callers check the size as well.
    for (std::size_t i = 3; i < t.Pixels().size(); i += 4) {
      if (t.Pixels()[i] != 0) return false;
    }
    return true;
  }
};

TEST_F(ScreenshotTest, AMissingOrCorruptFileGivesAnEmptyTextureOfTheScreensSize) {
  const std::vector<std::vector<std::uint8_t>> contents = {
      {}, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0}};
  std::remove(Path().c_str());
  // Round -1 writes nothing and reads with the file removed above; rounds 0 to 2 overwrite it with
  // bytes that do not decode.
  for (int i = -1; i < static_cast<int>(contents.size()); ++i) {
    SCOPED_TRACE(i < 0 ? "missing file" : "corrupt file " + std::to_string(i));
    if (i >= 0) {
      ASSERT_TRUE(WriteAllBytes(Path(), contents[static_cast<std::size_t>(i)]));
    }
    const auto texture = Game().LoadedScrenshot();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), world->screen.width);
    EXPECT_EQ(texture->Height(), world->screen.height);
    EXPECT_TRUE(AllTransparent(*texture));
  }
}

TEST_F(ScreenshotTest, ACapturedScreenDecodesToItsOwnSizeAndEachCallMakesANewTexture) {
  Texture2D shot(90, 160);
  shot.Pixels()[0] = 200;
  shot.Pixels()[3] = 255;
  ASSERT_TRUE(shot.SavePng(Path()));
  const auto a = Game().LoadedScrenshot();
  const auto b = Game().LoadedScrenshot();
  // Compares the pointers while both textures are held, so the equal pixels below cannot come from
  // one shared texture.
  EXPECT_NE(a, b);
  EXPECT_EQ(a->Width(), 90);
  EXPECT_EQ(a->Height(), 160);
  EXPECT_EQ(a->Pixels()[0], 200);
  EXPECT_EQ(a->Pixels(), b->Pixels());
}

TEST_F(ScreenshotTest, ALostGameLeavesAScreenshotThatLoads) {
  StartPlaying();
  // Removes a file left earlier, so the texture read below must come from this loss.
  std::remove(Path().c_str());
  // Let the field run until a ball sinks and ends the game.
  for (int i = 0; i < 60 * 120 && Game().GameState() == GameState::Playing; ++i) Step(1);
  ASSERT_EQ(Game().GameState(), GameState::GameOver);
  const auto texture = Game().LoadedScrenshot();
  EXPECT_EQ(texture->Width(), world->screen.width);
  EXPECT_FALSE(AllTransparent(*texture)) << "the lost moment should be on the screenshot";
}

}  // namespace
}  // namespace nf::testing
