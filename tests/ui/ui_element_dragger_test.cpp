// Dragging tagged UI elements: only the top-most element under the pointer,
// only if tagged; it follows the pointer, lets hits pass while dragged, and
// stays where it is let go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_system.hpp"
#include "progression/items_manager.hpp"
#include "flow/game_manager.hpp"
#include "field/boost_up_controller.hpp"
#include "scenes/main_scene.hpp"
#include "scenes/main_ui.hpp"
#include "scenes/screens_fixture.hpp"
#include "ui/ui_element_dragger.hpp"
#include "world_fixture.hpp"

namespace nf::testing {
namespace {

// A square image at `centre` (reference px from the screen's middle).
SceneObject& Square(Scene& scene, const char* name, Vec2 centre, float size, bool draggable) {
  SceneObject& object = scene.CreateObject(name);
  UIRect& rect = object.AddComponent<UIRect>();
  rect.anchoredPosition = centre;
  rect.sizeDelta = {size, size};
  object.AddComponent<UIImage>();
  if (draggable) object.SetTag(std::string(UIElementDragger::DRAGGABLE_TAG));
  return object;
}

// Later objects lie on top: "Cover" hides the right part of "Covered".
void DragScene(Scene& scene) {
  scene.CreateObject("Dragger").AddComponent<UIElementDragger>();
  Square(scene, "Below", {-200, -500}, 300, false);
  Square(scene, "Handle", {-200, 300}, 200, true);
  Square(scene, "Plain", {200, 300}, 200, false);
  Square(scene, "Covered", {0, -100}, 300, true);
  Square(scene, "Cover", {100, -100}, 200, false);
  SceneObject& wrongCase = Square(scene, "WrongCase", {200, 650}, 150, false);
  wrongCase.SetTag("uidrag");
}

class DraggerTest : public WorldFixture {
 protected:
  void SetUp() override {
    LoadScene(DragScene);
    Step(1);
    dragger = world->ActiveScene().Find("Dragger")->GetComponent<UIElementDragger>();
  }

  SceneObject& Get(const char* name) { return *world->ActiveScene().Find(name); }
  UIRect& Rect(const char* name) { return *Get(name).GetComponent<UIRect>(); }
  UIImage& Image(const char* name) { return *Get(name).GetComponent<UIImage>(); }
  // Reference px from the screen's middle to screen px.
  Vec2 Screen(Vec2 reference) {
    const float scale = UiScaleFactor(world->screen.width, world->screen.height);
    return {world->screen.width * 0.5f + reference.x * scale, world->screen.height * 0.5f + reference.y * scale};
  }
  void Hold(Vec2 at) {
    PressAt(at.x, at.y);
    Step(1);
  }
  void LetGo(Vec2 at) {
    input.pointerPosition = at;
    Release();
    Step(1);
  }
  SceneObject* TopHit(Vec2 at) {
    std::vector<SceneObject*> hits;
    world->Ui().RaycastAll(at, hits);
    return hits.empty() ? nullptr : hits.front();
  }
  static void ExpectAt(const UIRect& rect, Vec2 point) {
    EXPECT_NEAR(rect.ScreenPosition().x, point.x, 1e-3f);
    EXPECT_NEAR(rect.ScreenPosition().y, point.y, 1e-3f);
  }

  UIElementDragger* dragger = nullptr;
};

TEST_F(DraggerTest, OnlyATaggedTopMostElementStartsADrag) {
  struct Case {
    const char* what;
    Vec2 at;             // reference px from the middle
    const char* picked;  // null: no drag
  };
  const Case cases[] = {
      {"a tagged element", {-200, 300}, "Handle"},
      {"an untagged element", {200, 300}, nullptr},
      {"no element at all", {450, 850}, nullptr},
      {"a tagged element under an untagged one", {100, -100}, nullptr},
      {"the uncovered part of that element", {-120, -100}, "Covered"},
      {"a tag that differs only in case", {200, 650}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Vec2 before = Rect("Handle").ScreenPosition();
    Hold(Screen(c.at));
    EXPECT_EQ(dragger->dragging, c.picked != nullptr);
    EXPECT_EQ(dragger->objectToDrag, c.picked ? &Rect(c.picked) : nullptr);
    if (!c.picked) ExpectAt(Rect("Handle"), before);
    LetGo(Screen(c.at));
    EXPECT_FALSE(dragger->dragging);
  }
}

TEST_F(DraggerTest, TheElementJumpsToThePointerFollowsItAndStaysWhereLetGo) {
  const Vec2 press = Screen({-200 + 60, 300 - 40});  // off the element's centre
  Hold(press);
  ExpectAt(Rect("Handle"), press);  // its offset from the pointer is not kept
  const Vec2 path[] = {Screen({-100, 100}), Screen({150, -300}), Screen({300, 700})};
  for (const Vec2& point : path) {
    input.pointerPosition = point;
    Step(1);
    ExpectAt(Rect("Handle"), point);
  }
  const Vec2 release = Screen({320, 720});
  LetGo(release);  // moves once more in the frame of the release
  ExpectAt(Rect("Handle"), release);
  input.pointerPosition = Screen({0, 0});
  Step(3);
  ExpectAt(Rect("Handle"), release);
  EXPECT_EQ(TopHit(release), &Get("Handle")) << "it catches the pointer where it was left";
}

TEST_F(DraggerTest, WhileDraggedTheElementLetsHitsThroughAndCatchesThemAgainAfter) {
  const Vec2 below = Screen({-200, -500});
  Hold(Screen({-200, 300}));
  input.pointerPosition = below;
  Step(1);
  ExpectAt(Rect("Handle"), below);
  EXPECT_FALSE(Image("Handle").raycastTarget);
  EXPECT_EQ(dragger->objecttoDragImage, &Image("Handle"));
  EXPECT_EQ(TopHit(below), &Get("Below")) << "the dragged element is lying on top but must let the hit pass";
  LetGo(below);
  EXPECT_TRUE(Image("Handle").raycastTarget);
  EXPECT_EQ(TopHit(below), &Get("Handle"));
}

TEST_F(DraggerTest, ADragWhoseReleaseWentUnseenEndsAtTheNextPress) {
  Hold(Screen({-200, 300}));
  dragger->SetEnabled(false);
  LetGo(Screen({-200, 300}));
  dragger->SetEnabled(true);
  Step(1);
  ASSERT_TRUE(dragger->dragging) << "the release was not seen";
  ASSERT_FALSE(Image("Handle").raycastTarget);

  const Vec2 handle = Rect("Handle").ScreenPosition();
  Hold(Screen({450, 850}));  // on nothing
  EXPECT_FALSE(dragger->dragging);
  EXPECT_TRUE(Image("Handle").raycastTarget);
  ExpectAt(Rect("Handle"), handle);
  LetGo(Screen({450, 850}));

  // A stale drag ended by a press on another element hands that one the drag.
  Hold(Screen({-200, 300}));
  dragger->SetEnabled(false);
  LetGo(Screen({-200, 300}));
  dragger->SetEnabled(true);
  Hold(Screen({-120, -100}));
  EXPECT_EQ(dragger->objectToDrag, &Rect("Covered"));
  EXPECT_TRUE(Image("Handle").raycastTarget);
  EXPECT_FALSE(Image("Covered").raycastTarget);
}

// The main scene offers its weapon buttons for dragging.
using MainSceneDragTest = ScreensFixture;

// A press on a weapon button is a tap (it launches) or a move (it never
// does), told apart by how far the pointer went from where it went down.
struct WeaponPressCase {
  const char* what;
  std::vector<Vec2> path;  // pointer while held, reference px from the press
  Vec2 release;            // where it goes up, reference px from the press
  bool launches;
};

TEST_F(MainSceneDragTest, MovingAWeaponButtonNeverLaunchesItATapStillDoes) {
  const WeaponPressCase cases[] = {
      {"a tap", {}, {0, 0}, true},
      {"a tap with a wobble of the finger", {{8, -6}}, {10, 4}, true},
      {"moved across the HUD", {{40, -60}, {120, -200}}, {120, -200}, false},
      {"moved away and back to where it was pressed", {{60, 0}, {180, -90}, {30, 0}}, {0, 0}, false},
      {"moved within the frame of the release", {}, {60, 30}, false},
  };
  for (const WeaponPressCase& c : cases) {
    SCOPED_TRACE(c.what);
    Boot(kMainSceneName);
    ASSERT_EQ(world->FindAll<UIElementDragger>().size(), 1u);
    GameManager::Instance->PlayingGame();
    Step(1);
    ItemsManager::Instance->AddMissile(3);
    const int stock = ItemsManager::Instance->Missiles();
    UIRect& button = *Ui(ui_names::kMissile).GetComponent<UIRect>();
    const float scale = UiScaleFactor(world->screen.width, world->screen.height);
    const Vec2 from = button.ScreenPosition();
    auto at = [&](Vec2 reference) { return Vec2{from.x + reference.x * scale, from.y + reference.y * scale}; };
    PressAt(from.x, from.y);
    Step(1);
    for (Vec2 point : c.path) {
      input.pointerPosition = at(point);
      Step(1);
    }
    input.pointerPosition = at(c.release);
    Release();
    Step(1);
    EXPECT_EQ(GameManager::Instance->missileControl->Object().ActiveSelf(), c.launches);
    EXPECT_EQ(ItemsManager::Instance->Missiles(), c.launches ? stock - 1 : stock);
    EXPECT_NEAR(button.ScreenPosition().x, at(c.release).x, 1e-3f) << "the button stays where it was let go";
    EXPECT_NEAR(button.ScreenPosition().y, at(c.release).y, 1e-3f);
  }
}

}  // namespace
}  // namespace nf::testing
