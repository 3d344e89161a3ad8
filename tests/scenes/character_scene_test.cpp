// The character selection: one card per skin side by side, the mark on the
// stored choice, a tap that stores and marks, the way back, and the ship
// flying the chosen skin afterwards.
#include <gtest/gtest.h>

#include <string>

#include "platform/sprite_renderer.hpp"
#include "platform/ui_image.hpp"
#include "scenes/character_scene.hpp"
#include "scenes/main_scene.hpp"
#include "scenes/screens_fixture.hpp"
#include "ui/character_selection.hpp"

namespace nf::testing {
namespace {

class CharacterSceneTest : public ScreensFixture {
 protected:
  // The main scene goes first because it brings up the service registry that Roster() reads.
  void SetUp() override {
    ScreensFixture::SetUp();
    Boot(kMainSceneName);
  }

  // Looks the screen up again on each call, since a reference kept across a scene change would
  // point at a destroyed object. The exception fails the test with a clear message instead of a
  // null access.
  CharacterSelection& Selection() {
    CharacterSelection* selection = world->FindFirst<CharacterSelection>();
    if (!selection) throw std::runtime_error("the character scene is not up");
    return *selection;
  }
  // Valid once a scene has been booted; the instance is not checked for null.
  CharacterRoster& Roster() { return ServiceRegistry::Instance->Characters(); }

  // Which cards show the mark, in roster order.
  std::vector<bool> Marks() {
    std::vector<bool> marks;
    // A mark counts as shown only if its parents are active as well.
    for (const CharacterSelection::Card& card : Selection().Cards()) marks.push_back(card.mark->ActiveInHierarchy());
    return marks;
  }
  // Builds the expected marks: Only(2, 4) is false, false, true, false. `index` must be below
  // `count`.
  static std::vector<bool> Only(std::size_t index, std::size_t count) {
    std::vector<bool> marks(count, false);
    marks[index] = true;
    return marks;
  }
};

TEST_F(CharacterSceneTest, EverySkinHasACardSideBySideWithItsShip) {
  GoTo(kCharacterSceneName);
  const auto& skins = Roster().Skins();
  const auto& cards = Selection().Cards();
  ASSERT_EQ(cards.size(), skins.size());
  // Without a second card the comparison of neighbours would never run.
  ASSERT_GE(cards.size(), 2u);
  for (std::size_t i = 0; i < cards.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cards[i].ship->sprite, skins[i].sprite);
    const ScreenRect r = cards[i].object->GetComponent<UIRect>()->ScreenRectPx();
    EXPECT_GE(r.x, 0);
    EXPECT_LE(r.x + r.w, static_cast<float>(world->screen.width));
    // The first card has no left neighbour to compare with.
    if (i == 0) continue;
    const ScreenRect left = cards[i - 1].object->GetComponent<UIRect>()->ScreenRectPx();
    EXPECT_FLOAT_EQ(r.y, left.y) << "one row";
    EXPECT_GT(r.x, left.x + left.w) << "in roster order, apart";
  }
}

TEST_F(CharacterSceneTest, TheStoredChoiceIsMarkedOnEntry) {
  // Stored before the screen opens, so the mark must come from the saved choice and not from a
  // tap. Index 2 needs a roster of at least three skins.
  Roster().Select(2);
  GoTo(kCharacterSceneName);
  EXPECT_EQ(Marks(), Only(2, Roster().Skins().size()));
  EXPECT_EQ(Selection().preview->sprite, Roster().Skins()[2].sprite);
}

TEST_F(CharacterSceneTest, ATapStoresTheSkinAndMovesTheMark) {
  GoTo(kCharacterSceneName);
  const std::size_t count = Roster().Skins().size();
  ASSERT_EQ(Marks(), Only(0, count)) << "nothing stored reads as the first skin";
  // Neither pick is card 0, which is marked at the start, so the first tap has to move the mark.
  // With three or more skins the second tap moves it again.
  for (std::size_t pick : {count - 1, std::size_t{1}}) {
    SCOPED_TRACE(pick);
    // Drops earlier sounds so that the check below sees this tap's cue alone.
    audio->Clear();
    Tap("SkinCard" + std::to_string(pick));
    EXPECT_EQ(Roster().Selected(), static_cast<int>(pick));
    EXPECT_EQ(GamePrefs::Get().GetInt(CharacterRoster::kSelectedKey), static_cast<int>(pick)) << "stored at once";
    EXPECT_EQ(Marks(), Only(pick, count));
    EXPECT_EQ(Selection().preview->sprite, Roster().Skins()[pick].sprite);
    EXPECT_EQ(Cues(), std::vector<std::string>{"Button"});
  }
}

TEST_F(CharacterSceneTest, BackReturnsToTheMainSceneWhereTheShipFliesTheChosenSkin) {
  GoTo(kCharacterSceneName);
  // The last skin differs from the first, which is what an empty store would give, so a ship that
  // ignored the choice would fail.
  const std::size_t pick = Roster().Skins().size() - 1;
  Tap("SkinCard" + std::to_string(pick));
  audio->Clear();
  Tap("BackButton");
  EXPECT_EQ(world->ActiveSceneName(), kMainSceneName);
  EXPECT_EQ(Cues(), std::vector<std::string>{"Button"});
  Step(1);  // the main scene starts and prepares the ship
  ASSERT_NE(PlayerController::Instance, nullptr);
  EXPECT_EQ(PlayerController::Instance->Object().GetComponent<SpriteRenderer>()->sprite,
            Roster().Skins()[pick].sprite);
}

// The character scene as the first one of a run: it brings its own services.
using CharacterColdStartTest = ScreensFixture;

TEST_F(CharacterColdStartTest, ACharacterSceneLoadedFirstShowsTheRosterAndLeadsHome) {
  Boot(kCharacterSceneName);
  ASSERT_NE(ServiceRegistry::Instance, nullptr);
  CharacterSelection* selection = world->FindFirst<CharacterSelection>();
  ASSERT_NE(selection, nullptr);
  EXPECT_EQ(selection->Cards().size(), ServiceRegistry::Instance->Characters().Skins().size());
  Tap("SkinCard1");
  EXPECT_EQ(ServiceRegistry::Instance->Characters().Selected(), 1);
  Tap("BackButton");
  EXPECT_EQ(world->ActiveSceneName(), kMainSceneName);
  Step(1);
  // The main scene was given a frame to start, after which the registry from the first scene must
  // be the sole one and still hold the choice.
  EXPECT_EQ(world->FindAll<ServiceRegistry>().size(), 1u);
  EXPECT_EQ(ServiceRegistry::Instance->Characters().Selected(), 1);
}

}  // namespace
}  // namespace nf::testing
