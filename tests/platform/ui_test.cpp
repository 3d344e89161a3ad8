// UI widgets and the UI event system: layout on the reference screen, presses
// and clicks, raycasts, fill amounts, drawing and animator playback.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <limits>
#include <string>
#include <vector>

#include "platform/draw_context.hpp"
#include "platform/render_system.hpp"
#include "platform/scene.hpp"
#include "platform/text_cache.hpp"
#include "platform/texture.hpp"
#include "platform/ui_animator.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_raw_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_system.hpp"
#include "platform/ui_text.hpp"
#include "world_fixture.hpp"

namespace nf {
namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};

// Filled by position in the brace lists below, so the member order matters. Members left off the
// end keep their defaults; AddBox relies on this for the pivot.
struct Layout {
  Vec2 anchorMin = kCentre, anchorMax = kCentre;
  Vec2 position;
  Vec2 size{100, 100};
  Vec2 pivot = kCentre;
};

UIRect& AddRect(SceneObject& object, const Layout& l) {
  UIRect& rect = object.AddComponent<UIRect>();
  rect.anchorMin = l.anchorMin;
  rect.anchorMax = l.anchorMax;
  rect.anchoredPosition = l.position;
  rect.sizeDelta = l.size;
  rect.pivot = l.pivot;
  return rect;
}

// A centred rect at `position` (reference px from the screen's centre).
UIRect& AddBox(SceneObject& object, Vec2 position, Vec2 size) { return AddRect(object, {kCentre, kCentre, position, size}); }

// Compares within a thousandth of a pixel, because the rects come out of float scaling and anchor
// arithmetic.
void ExpectRect(const ScreenRect& got, const ScreenRect& want, const std::string& label) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << label;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << label;
  EXPECT_NEAR(got.w, want.w, 1e-3f) << label;
  EXPECT_NEAR(got.h, want.h, 1e-3f) << label;
}

class UiTest : public testing::WorldFixture {
 protected:
  UiSystem& Ui() { return world->Ui(); }
  SceneObject& Find(std::string_view name) { return *world->ActiveScene().Find(name); }

  // Presses at `from`, holds a frame, and lets go at `to`.
  void Tap(Vec2 from, Vec2 to) {
    PressAt(from.x, from.y);
    Step();
    // The pointer moves and lets go within the same frame, so the second Step() sees the release
    // at `to` with no frame in between where it was held there.
    input.pointerPosition = to;
    Release();
    Step();
  }
};

// ---------------------------------------------------------------- layout

TEST_F(UiTest, ScaleFactorKeepsTheWholeReferenceScreenVisible) {
  struct Case {
    int w, h;
    float scale;
  };
  // The scale is the smaller of w / 1080 and h / 1920. At 1080 x 1080 that is min(1, 0.5625), at
  // 270 x 1920 min(0.25, 1).
  const Case cases[] = {{1080, 1920, 1.0f}, {540, 960, 0.5f}, {1080, 1080, 0.5625f}, {270, 1920, 0.25f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(UiScaleFactor(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

TEST_F(UiTest, ScreenRectScalesFromTheReferenceAndPlacesByAnchorsAndPivot) {
  // Positions and sizes are in reference pixels and the expected rects in screen pixels with y up.
  // Size is the anchor span plus half of sizeDelta, and the pivot sits at the anchor point plus
  // half the offset. For "top bar" the width is 540 + 0, the height 60, and the pivot on the top
  // edge at 960 - 50 = 910, so the rect starts at y 850.
  struct Case {
    const char* name;
    Layout layout;
    bool inParent;  // under a centred 400 x 400 parent, at {170, 380, 200, 200}
    ScreenRect want;  // at 540 x 960, half the reference
  };
  const Case cases[] = {
      {"centred", {kCentre, kCentre, {0, 0}, {200, 100}, kCentre}, false, {220, 455, 100, 50}},
      {"bottom left corner", {{0, 0}, {0, 0}, {40, 60}, {200, 100}, {0, 0}}, false, {20, 30, 100, 50}},
      {"top right corner", {{1, 1}, {1, 1}, {-40, -60}, {200, 100}, {1, 1}}, false, {420, 880, 100, 50}},
      {"stretched with insets", {{0, 0}, {1, 1}, {0, 0}, {-100, -200}, kCentre}, false, {25, 50, 490, 860}},
      {"top bar", {{0, 1}, {1, 1}, {0, -100}, {0, 120}, {0.5f, 1}}, false, {0, 850, 540, 60}},
      {"lower half, pivot at its corner", {{0, 0}, {1, 0.5f}, {20, 10}, {0, 0}, {0, 0}}, false, {10, 5, 540, 480}},
      {"parent's bottom right", {{1, 0}, {1, 0}, {-20, 20}, {100, 50}, {1, 0}}, true, {310, 390, 50, 25}},
      {"parent stretched", {{0, 0}, {1, 1}, {0, 0}, {0, 0}, kCentre}, true, {170, 380, 200, 200}},
  };
  // Filled in the order of `cases`, so that rects[i] belongs to cases[i] in the loop after the
  // load.
  std::vector<UIRect*> rects;
  LoadScene([&](Scene& s) {
    SceneObject& parent = s.CreateObject("parent");
    AddBox(parent, {0, 0}, {400, 400});
    for (const Case& c : cases) {
      SceneObject& o = s.CreateObject(c.name, c.inParent ? &parent : nullptr);
      rects.push_back(&AddRect(o, c.layout));
    }
  });
  for (std::size_t i = 0; i < std::size(cases); ++i) ExpectRect(rects[i]->ScreenRectPx(), cases[i].want, cases[i].name);

  // The same layout at the reference size is twice as large.
  world->screen = {1080, 1920};
  // The scale is now 1, so the centred box starts at 540 - 100 = 440 and 960 - 50 = 910. No frame
  // is run in between: the rect follows the screen size as soon as it is asked.
  ExpectRect(rects[0]->ScreenRectPx(), {440, 910, 200, 100}, "centred at the reference size");
}

TEST_F(UiTest, SetScreenPositionPutsThePivotWhereScreenPositionReadsIt) {
  UIRect* rect = nullptr;
  LoadScene([&](Scene& s) {
    SceneObject& parent = s.CreateObject("parent");
    // The parent is itself stretched and inset: at 540 x 960 it is 540 - 150 = 390 wide. The child
    // spans half of that, 195, plus half its sizeDelta of 40, which makes 215.
    AddRect(parent, {{0, 0}, {1, 1}, {30, -50}, {-300, -200}, {0.2f, 0.8f}});
    // Stretched across part of its parent, pivot off centre: the cases that
    // break a naive "position = anchoredPosition" drag.
    rect = &AddRect(s.CreateObject("child", &parent), {{0.1f, 0.2f}, {0.6f, 0.3f}, {15, 25}, {40, 60}, {0.3f, 0.7f}});
  });
  const ScreenRect before = rect->ScreenRectPx();
  // Includes points off the screen and fractions of a pixel, so a position that was clamped or
  // rounded would fail.
  const Vec2 targets[] = {{100, 200}, {0, 0}, {539.5f, 959.5f}, {-250, 1400}, {270.25f, 480.75f}};
  for (const Vec2& target : targets) {
    // Both are read before the move, because the expected rect is the old one shifted by exactly
    // the distance the pivot travels.
    const Vec2 from = rect->ScreenPosition();
    const ScreenRect r0 = rect->ScreenRectPx();
    rect->SetScreenPosition(target);
    const Vec2 at = rect->ScreenPosition();
    EXPECT_NEAR(at.x, target.x, 1e-3f);
    EXPECT_NEAR(at.y, target.y, 1e-3f);
    // It moves without changing size.
    ExpectRect(rect->ScreenRectPx(), {r0.x + target.x - from.x, r0.y + target.y - from.y, r0.w, r0.h}, "moved");
  }
  // Measured against the width before the first move, so small errors adding up over the moves
  // would show too.
  EXPECT_NEAR(rect->ScreenRectPx().w, before.w, 1e-3f);
}

// ---------------------------------------------------------------- buttons

// One button with an icon at its left end, a second button lower down, and a
// third under an inactive panel.
class ButtonTest : public UiTest {
 protected:
  // Screen pixels at 540 x 960, half the reference. The button covers x 220 to 320 and its icon x
  // 220 to 240, so 300 misses the icon and 230 hits it.
  static constexpr Vec2 kButtonBody{300, 480};  // on the button's own image
  static constexpr Vec2 kButtonIcon{230, 480};  // on the icon child
  // The second button is 600 reference px below the centre: 480 - 300 = 180. The hidden one lies
  // as far above, at 780.
  static constexpr Vec2 kOther{270, 180};
  static constexpr Vec2 kHidden{270, 780};
  static constexpr Vec2 kNothing{10, 10};

  UIButton* button = nullptr;
  UIButton* other = nullptr;
  UIButton* hidden = nullptr;
  // Indexed by the number given to MakeButton: 0 for Play, 1 for Other, 2 for Hidden.
  int clicks[3] = {0, 0, 0};

  void SetUp() override {
    LoadScene([&](Scene& s) {
      button = &MakeButton(s, "Play", nullptr, {0, 0}, 0);  // px {220, 455, 100, 50}
      SceneObject& icon = s.CreateObject("Icon", &button->Object());
      AddRect(icon, {{0, 0.5f}, {0, 0.5f}, {0, 0}, {40, 40}, {0, 0.5f}});  // px x 220..240
      icon.AddComponent<UIImage>();
      // The label covers the whole button and is created after the icon, so the button tests also
      // rely on text letting presses through.
      SceneObject& label = s.CreateObject("Label", &button->Object());
      AddRect(label, {{0, 0}, {1, 1}, {0, 0}, {0, 0}, kCentre});
      label.AddComponent<UIText>().text = "PLAY";
      other = &MakeButton(s, "Other", nullptr, {0, -600}, 1);
      SceneObject& panel = s.CreateObject("Panel");
      AddBox(panel, {0, 0}, {1080, 1920});
      hidden = &MakeButton(s, "Hidden", &panel, {0, 600}, 2);
      // Switched off only after its button is built, so that button is itself active but has an
      // inactive parent.
      panel.SetActive(false);
    });
    Step();
  }

  // `index` is captured by value, so each button keeps its own slot; `this` reaches the fixture's
  // counters.
  UIButton& MakeButton(Scene& s, const char* name, SceneObject* parent, Vec2 position, int index) {
    SceneObject& o = s.CreateObject(name, parent);
    AddBox(o, position, {200, 100});
    o.AddComponent<UIImage>();
    UIButton& b = o.AddComponent<UIButton>();
    b.onClick.Add([this, index] { ++clicks[index]; });
    return b;
  }
};

TEST_F(ButtonTest, ClickComesOnReleaseOverThePressedInteractableButtonOnly) {
  // `want` holds the expected clicks in the order of `clicks`. Press and release are judged by the
  // button they belong to, not by the object hit, which is why sliding from the icon to the
  // button's body still counts.
  struct Case {
    const char* name;
    Vec2 press, release;
    bool interactable;
    int want[3];
  };
  const Case cases[] = {
      {"release over its own image", kButtonBody, kButtonBody, true, {1, 0, 0}},
      {"press and release on its icon child", kButtonIcon, kButtonIcon, true, {1, 0, 0}},
      {"slide within the button", kButtonIcon, kButtonBody, true, {1, 0, 0}},
      {"release on empty space", kButtonBody, kNothing, true, {0, 0, 0}},
      {"release over another button", kButtonBody, kOther, true, {0, 0, 0}},
      {"press elsewhere, release over it", kNothing, kButtonBody, true, {0, 0, 0}},
      {"not interactable", kButtonBody, kButtonBody, false, {0, 0, 0}},
      {"under an inactive parent", kHidden, kHidden, true, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // All rows share one scene, so the flag and the counters are set anew each time. The checks on
    // the pressed button at the end of a row make sure no press leaks into the next.
    button->interactable = c.interactable;
    for (int& n : clicks) n = 0;
    Tap(c.press, c.release);
    EXPECT_EQ(clicks[0], c.want[0]) << c.name;
    EXPECT_EQ(clicks[1], c.want[1]) << c.name;
    EXPECT_EQ(clicks[2], c.want[2]) << c.name;
    EXPECT_FALSE(button->IsPressed()) << c.name;
    EXPECT_EQ(Ui().PressedButton(), nullptr) << c.name;
  }
}

// Reads the click count in frame step 5 of each frame.
class ClickWatcher : public Component {
 public:
  // Keeps a reference, not a copy, so each frame reads the live counter. The counter must outlive
  // the component.
  explicit ClickWatcher(const int& clicks) : clicks_(clicks) {}
  void OnFrame() override { seen.push_back(clicks_); }
  std::vector<int> seen;

 private:
  const int& clicks_;
};

TEST_F(ButtonTest, ClickRunsInTheReleaseFrameBeforeFrameCalls) {
  auto& watcher = Find("Other").AddComponent<ClickWatcher>(clicks[0]);
  Step();  // starts the watcher
  PressAt(kButtonBody.x, kButtonBody.y);
  Step();
  Release();
  Step();
  // One entry for each Step(): the starting frame, the press and the release. The last is already
  // 1, so the click handler ran before OnFrame in that same frame; had it run after, the entry
  // would be 0.
  EXPECT_EQ(watcher.seen, (std::vector<int>{0, 0, 1}));
}

TEST_F(ButtonTest, PressSelectsAnInteractableButtonAndAnyOtherPressClearsTheSelection) {
  PressAt(kButtonIcon.x, kButtonIcon.y);
  Step();
  EXPECT_EQ(Ui().CurrentSelected(), &button->Object()) << "the icon's press belongs to the button";
  EXPECT_TRUE(button->IsPressed());
  EXPECT_EQ(button->CurrentState(), UIButton::State::Pressed);
  Release();
  Step();
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(Ui().CurrentSelected(), &button->Object()) << "a click keeps the selection";

  // A press on empty space is enough to clear the selection.
  Tap(kNothing, kNothing);
  EXPECT_EQ(Ui().CurrentSelected(), nullptr);

  // Selects the other button first, so that the press on the disabled one has a selection to
  // clear.
  Tap(kOther, kOther);
  ASSERT_EQ(Ui().CurrentSelected(), &other->Object());
  button->interactable = false;
  PressAt(kButtonBody.x, kButtonBody.y);
  Step();
  EXPECT_EQ(Ui().CurrentSelected(), nullptr) << "a disabled button is never selected";
  // A disabled button must not let the pointer through to whatever lies behind it.
  EXPECT_TRUE(Ui().IsPointerOverUi(kButtonBody)) << "but it still catches the pointer";
  // Disabled wins over Pressed even while the pointer is held down on the button.
  EXPECT_EQ(button->CurrentState(), UIButton::State::Disabled);
  Release();
  Step();
}

TEST_F(ButtonTest, ButtonThatGoesAwayDuringAPressNeitherClicksNorStaysSelected) {
  PressAt(kButtonBody.x, kButtonBody.y);
  Step();
  ASSERT_EQ(Ui().PressedButton(), button);
  // Deactivation takes effect at once: the three checks below run without a frame in between.
  button->Object().SetActive(false);
  EXPECT_EQ(Ui().PressedButton(), nullptr);
  EXPECT_EQ(Ui().CurrentSelected(), nullptr);
  EXPECT_FALSE(button->IsPressed());
  // Active again before the release, so the pointer lets go over a working button. Only the
  // dropped press can keep the click from coming.
  button->Object().SetActive(true);
  Release();
  Step();
  EXPECT_EQ(clicks[0], 0);

  Tap(kOther, kOther);
  ASSERT_EQ(Ui().CurrentSelected(), &other->Object());
  // DestroyNow() acts immediately, so `other` dangles from here on and must not be used again.
  other->Object().DestroyNow();
  EXPECT_EQ(Ui().CurrentSelected(), nullptr) << "no pointer to a destroyed object";
  // Runs a whole frame after the destruction, so a stale reference inside the UI system would be
  // used here.
  Step();
}

TEST_F(ButtonTest, PressedLooksDarkerAndSmallerAndDisabledLooksGrey) {
  const Color base{0.9f, 0.3f, 0.1f, 1};
  // An arbitrary rect, unrelated to the button's own: TintFor and ShapeFor change what they are
  // given according to the button's state.
  const ScreenRect rect{100, 200, 300, 120};
  EXPECT_EQ(button->TintFor(base), base);
  ExpectRect(button->ShapeFor(rect), rect, "normal");

  PressAt(kButtonBody.x, kButtonBody.y);
  Step();
  const Color pressed = button->TintFor(base);
  const ScreenRect small = button->ShapeFor(rect);
  EXPECT_LT(pressed.r, base.r);
  EXPECT_LT(pressed.g, base.g);
  EXPECT_LT(small.w, rect.w);
  EXPECT_LT(small.h, rect.h);
  // Compares centres, since shrinking towards a corner would also pass the two size checks above.
  EXPECT_NEAR(small.x + small.w / 2, rect.x + rect.w / 2, 1e-3f) << "shrinks about its centre";
  EXPECT_NEAR(small.y + small.h / 2, rect.y + rect.h / 2, 1e-3f);
  // Only the drawn shape shrinks. The layout rect stays at its full size while the button is held.
  ExpectRect(button->Object().GetComponent<UIRect>()->ScreenRectPx(), {220, 455, 100, 50}, "layout unchanged");
  Release();
  Step();

  button->interactable = false;
  const Color grey = button->TintFor(base);
  // Red and blue are 0.8 apart in the base colour, so in the disabled tint they must be less than
  // 0.4 apart.
  EXPECT_LT(grey.r - grey.b, (base.r - base.b) / 2) << "colours pulled together";
  EXPECT_LT(grey.a, base.a);
}

// ---------------------------------------------------------------- raycasts

TEST_F(UiTest, RaycastAllListsTopMostFirstAndSkipsWhatDoesNotCatchThePointer) {
  // Expected order is the hierarchy walked parent before child and sibling by sibling, then
  // reversed: Icon, Btn, BackChild, Back. Panel is missing because it is no raycast target, Label
  // because it is text, and the last two roots because one is inactive and the other has its image
  // disabled.
  LoadScene([&](Scene& s) {
    SceneObject& back = s.CreateObject("Back");
    AddRect(back, {{0, 0}, {1, 1}, {0, 0}, {0, 0}, kCentre});
    back.AddComponent<UIImage>();
    SceneObject& backChild = s.CreateObject("BackChild", &back);
    AddBox(backChild, {0, 0}, {300, 300});
    backChild.AddComponent<UIRawImage>();

    // A later root sits above every descendant of an earlier one.
    SceneObject& panel = s.CreateObject("Panel");
    AddBox(panel, {0, 0}, {600, 600});
    panel.AddComponent<UIImage>().raycastTarget = false;
    SceneObject& label = s.CreateObject("Label", &panel);
    AddRect(label, {{0, 0}, {1, 1}, {0, 0}, {0, 0}, kCentre});
    label.AddComponent<UIText>().text = "text never blocks";
    SceneObject& btn = s.CreateObject("Btn", &panel);
    AddBox(btn, {0, 0}, {200, 100});
    // Has no image of its own, yet must be hit: a button catches the pointer by itself.
    btn.AddComponent<UIButton>();
    SceneObject& icon = s.CreateObject("Icon", &panel);
    AddBox(icon, {0, 0}, {100, 100});
    icon.AddComponent<UIImage>();

    SceneObject& off = s.CreateObject("Inactive");
    AddRect(off, {{0, 0}, {1, 1}, {0, 0}, {0, 0}, kCentre});
    off.AddComponent<UIImage>();
    off.SetActive(false);
    SceneObject& disabled = s.CreateObject("DisabledImage");
    AddRect(disabled, {{0, 0}, {1, 1}, {0, 0}, {0, 0}, kCentre});
    disabled.AddComponent<UIImage>().SetEnabled(false);
  });
  const auto names = [&](Vec2 p) {
    std::vector<SceneObject*> hits{&Find("Back")};  // stale content is emptied first
    Ui().RaycastAll(p, hits);
    std::vector<std::string> out;
    for (SceneObject* o : hits) out.push_back(o->Name());
    return out;
  };
  using Names = std::vector<std::string>;
  const Vec2 centre{270, 480};
  EXPECT_EQ(names(centre), (Names{"Icon", "Btn", "BackChild", "Back"}));
  // At half scale the panel reaches from y 330 to 630 and BackChild only to 555, so at 620 just
  // Panel and Back are under the point.
  EXPECT_EQ(names({270, 620}), (Names{"Back"})) << "inside the panel only: it is not a raycast target";

  Find("Icon").GetComponent<UIImage>()->raycastTarget = false;  // as a drag does
  EXPECT_EQ(names(centre), (Names{"Btn", "BackChild", "Back"}));
  Find("BackChild").GetComponent<UIRawImage>()->raycastTarget = false;
  EXPECT_EQ(names(centre), (Names{"Btn", "Back"}));

  Find("Back").SetActive(false);
  EXPECT_EQ(names(centre), (Names{"Btn"})) << "an inactive parent hides its children too";
  EXPECT_TRUE(Ui().IsPointerOverUi(centre));
  // Back was the only object that caught the pointer here, so nothing is left once it is inactive.
  EXPECT_FALSE(Ui().IsPointerOverUi({270, 620}));
}

TEST_F(UiTest, UiThatSurvivesLoadsLiesAboveTheLoadedScene) {
  // Both objects have the same rect, so only the order of the scenes can decide which is on top.
  // Kept is created first, which within a single scene would put it underneath.
  LoadScene([&](Scene& s) {
    SceneObject& kept = s.CreateObject("Kept");
    AddBox(kept, {0, 0}, {200, 200});
    kept.AddComponent<UIImage>();
    s.GetWorld().DontDestroyOnLoad(kept);
  });
  LoadScene([&](Scene& s) {
    SceneObject& local = s.CreateObject("Local");
    AddBox(local, {0, 0}, {200, 200});
    local.AddComponent<UIImage>();
  }, "Next");
  std::vector<SceneObject*> hits;
  Ui().RaycastAll({270, 480}, hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0]->Name(), "Kept");
  EXPECT_EQ(hits[1]->Name(), "Local");
}

TEST_F(UiTest, FindByNameSeesOnlyActiveUiObjects) {
  LoadScene([&](Scene& s) {
    SceneObject& shown = s.CreateObject("PlayBtn");
    AddBox(shown, {0, 0}, {100, 100});
    SceneObject& panel = s.CreateObject("Shop");
    AddBox(panel, {0, 0}, {100, 100});
    // Active itself but under an inactive panel, so it must be judged by its whole chain of
    // parents.
    AddBox(s.CreateObject("BuyBtn", &panel), {0, 0}, {100, 100});
    panel.SetActive(false);
    // Has no UIRect, which is what keeps it out of the search although it is active.
    s.CreateObject("NotUi");
  });
  EXPECT_EQ(Ui().FindByName("PlayBtn"), &Find("PlayBtn"));
  EXPECT_EQ(Ui().FindByName("BuyBtn"), nullptr);
  EXPECT_EQ(Ui().FindByName("NotUi"), nullptr);
  Find("Shop").SetActive(true);
  EXPECT_EQ(Ui().FindByName("BuyBtn"), Find("Shop").FindChild("BuyBtn"));
}

// ---------------------------------------------------------------- images

TEST(UiImageTest, FillAmountClampsToZeroToOne) {
  struct Case {
    float in, want;
  };
  // Comparisons with NaN are false, so a clamp made of plain comparisons can let it through. The
  // last case demands 0 for it.
  const Case cases[] = {{-0.5f, 0}, {0, 0}, {0.3f, 0.3f}, {1, 1}, {2, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  UIImage image;
  for (const Case& c : cases) {
    image.SetFillAmount(c.in);
    EXPECT_EQ(image.FillAmount(), c.want) << c.in;
  }
}

// Each axis is cut on its own: a quarter of 200 is 50 wide, a quarter of 80 is 20 high. The origin
// stays put, and as y points up the vertical fill grows from the bottom. With None the fill amount
// is ignored.
TEST(UiImageTest, FillShowsTheLeftOrBottomPartOfTheRect) {
  UIImage image;
  image.SetFillAmount(0.25f);
  const ScreenRect rect{10, 20, 200, 80};
  image.fillMethod = UIImage::FillMethod::None;
  ExpectRect(image.FilledRect(rect), rect, "none");
  image.fillMethod = UIImage::FillMethod::Horizontal;
  ExpectRect(image.FilledRect(rect), {10, 20, 50, 80}, "horizontal");
  image.fillMethod = UIImage::FillMethod::Vertical;
  ExpectRect(image.FilledRect(rect), {10, 20, 200, 20}, "vertical");
}

// ---------------------------------------------------------------- drawing

// The UI drawn into an offscreen surface, read back pixel by pixel.
class UiDrawTest : public UiTest {
 protected:
  // The fixture owns the surface and renderer as raw pointers and frees them in TearDown. The
  // renderer draws into the surface, while the text cache and draw context are built on the
  // renderer.
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<TextCache> text;
  std::unique_ptr<DrawContext> ctx;

  void SetUp() override {
    // SDL_PIXELFORMAT_RGBA32 means the bytes lie in memory as R, G, B, A on any byte order, which
    // At() depends on.
    surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    text = std::make_unique<TextCache>(renderer);
    ctx = std::make_unique<DrawContext>(renderer, *text, ScreenRect{0, 0, 540, 960});
  }
  void TearDown() override {
    // Torn down in reverse order of creation: the context uses the text cache, the cache uses the
    // renderer, and the renderer uses the surface. The null checks matter because gtest calls
    // TearDown even after an ASSERT in SetUp has failed.
    ctx.reset();
    text.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    UiTest::TearDown();
  }

  // Through the renderer, so the UI's hook into frame drawing is covered too.
  void DrawFrame() {
    world->Render().DrawFrame(*ctx);
    // Two flushes in this order: the context's own pending drawing goes to SDL first, then SDL
    // runs its queued commands. Only after that does the surface hold the finished pixels that
    // At() reads.
    ctx->Flush();
    SDL_RenderFlush(renderer);
  }
  // Red, green, blue at a point of the y-up play field.
  std::vector<int> At(int x, int y) const {
    // The surface stores its top row first, so y is flipped: y 0 reads row 959. Rows are `pitch`
    // bytes apart, which need not equal width * 4.
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + (959 - y) * surface->pitch;
    return {row[x * 4], row[x * 4 + 1], row[x * 4 + 2]};
  }
};

TEST_F(UiDrawTest, DrawsActiveUiInHierarchyOrderWithFillAndButtonStates) {
  using Rgb = std::vector<int>;
  LoadScene([&](Scene& s) {
    SceneObject& back = s.CreateObject("Back");
    AddRect(back, {{0, 0}, {1, 1}, {0, 0}, {0, 0}, kCentre});
    back.AddComponent<UIImage>().color = {0, 0, 1, 1};
    SceneObject& btn = s.CreateObject("Btn");
    AddBox(btn, {0, 0}, {200, 100});  // px {220, 455, 100, 50}
    btn.AddComponent<UIImage>().color = {1, 0, 0, 1};
    btn.AddComponent<UIButton>();
    SceneObject& cover = s.CreateObject("Cover");
    AddBox(cover, {0, 500}, {400, 100});  // px {170, 705, 200, 50}
    // No colour is set, so the white expected below also checks the image's default colour.
    UIImage& coverImage = cover.AddComponent<UIImage>();
    coverImage.fillMethod = UIImage::FillMethod::Horizontal;
    coverImage.SetFillAmount(0.5f);
    SceneObject& raw = s.CreateObject("Raw");
    AddBox(raw, {0, -500}, {100, 100});  // px {245, 205, 50, 50}
    auto texture = std::make_shared<Texture2D>(2, 2);
    // Sets red, green and alpha and leaves blue at its initial 0, which makes each pixel opaque
    // yellow.
    for (std::size_t i = 0; i < texture->Pixels().size(); i += 4) {
      texture->Pixels()[i] = texture->Pixels()[i + 1] = texture->Pixels()[i + 3] = 255;
    }
    raw.AddComponent<UIRawImage>().texture = texture;
    SceneObject& hidden = s.CreateObject("Hidden");
    AddRect(hidden, {{0, 0}, {1, 1}, {0, 0}, {0, 0}, kCentre});
    hidden.AddComponent<UIImage>().color = {0, 1, 0, 1};
    hidden.SetActive(false);
  });
  DrawFrame();
  EXPECT_EQ(At(5, 5), (Rgb{0, 0, 255})) << "the inactive overlay is not drawn";
  EXPECT_EQ(At(270, 480), (Rgb{255, 0, 0}));
  // One pixel inside the button's left edge at 220. The same point is read again while the button
  // is held, when the shrunken shape no longer reaches it.
  EXPECT_EQ(At(221, 480), (Rgb{255, 0, 0}));
  // The cover spans x 170 to 370 and is filled to 270, so 200 lies in the filled half and 340 in
  // the empty one, where the blue background shows.
  EXPECT_EQ(At(200, 730), (Rgb{255, 255, 255})) << "filled half";
  EXPECT_EQ(At(340, 730), (Rgb{0, 0, 255})) << "emptied half";
  EXPECT_EQ(At(270, 230), (Rgb{255, 255, 0})) << "raw image texture";

  PressAt(270, 480);
  Step();
  DrawFrame();
  const Rgb pressed = At(270, 480);
  EXPECT_LT(pressed[0], 255);
  // The lower bound tells a darkened red from a button that was not drawn, as the background has
  // no red at all.
  EXPECT_GT(pressed[0], 100);
  EXPECT_EQ(At(221, 480), (Rgb{0, 0, 255})) << "a pressed button draws smaller";
  Release();
  Step();
}

// ---------------------------------------------------------------- animator

class AnimatorTest : public UiTest {
 protected:
  // The slide runs over 250.9 + 800.3 = 1051.2 reference px, from below the centre to above it.
  static constexpr Vec2 kSlideFrom{13.7f, -800.3f};
  static constexpr Vec2 kSlideTo{0.7f, 250.9f};
  UIAnimator* anim = nullptr;
  std::vector<float> a, b;

  void SetUp() override {
    LoadScene([&](Scene& s) {
      SceneObject& o = s.CreateObject("Panel");
      AddBox(o, kSlideFrom, {100, 100});
      anim = &o.AddComponent<UIAnimator>();
      // Clips "a" and "b" move nothing. They record each t they are given, so a test can read off
      // how often a clip ran and how far along it was.
      anim->AddClip({"a", 1.0f, [this](SceneObject&, float t) { a.push_back(t); }});
      anim->AddClip({"b", 0.25f, [this](SceneObject&, float t) { b.push_back(t); }});
      // Ends that a plain interpolation misses by a rounding step.
      anim->AddClip(UIAnimator::Slide("show", 0.5f, kSlideFrom, kSlideTo));
    });
    Step();
  }
};

TEST_F(AnimatorTest, ClipEndsExactlyAtOneOnceAfterItsLength) {
  ASSERT_NE(anim->FindClip("a"), nullptr);
  EXPECT_FLOAT_EQ(anim->FindClip("a")->length, 1.0f);
  EXPECT_EQ(anim->FindClip("missing"), nullptr);
  anim->Play("a");
  Step(60);  // 60 x 1/60 sums to a hair under 1 in floats
  ASSERT_EQ(a.size(), 60u);
  // Exact on purpose: a last value slightly below 1 would leave an animated object just short of
  // its end.
  EXPECT_EQ(a.back(), 1.0f);
  EXPECT_FALSE(anim->IsPlaying());
  // The first sample comes one frame into the clip, not at 0.
  EXPECT_NEAR(a.front(), 1.0f / 60, 1e-5f);
  for (std::size_t i = 1; i < a.size(); ++i) EXPECT_GT(a[i], a[i - 1]);
  Step(10);
  EXPECT_EQ(a.size(), 60u) << "nothing after the end";
  EXPECT_TRUE(b.empty());
}

TEST_F(AnimatorTest, PlayRestartsFromTheStartAndAnotherStateReplacesTheCurrent) {
  anim->Play("a");
  // 60 frames play the clip and 10 more add nothing, so the replay's first sample is number 61.
  Step(70);
  anim->Play("a");  // replay after the end
  Step();
  ASSERT_EQ(a.size(), 61u);
  EXPECT_NEAR(a.back(), 1.0f / 60, 1e-5f);

  // Brings the second run to t = 10 / 60, well short of its end, before it is restarted.
  Step(9);
  anim->Play("a");  // replay midway
  Step();
  EXPECT_NEAR(a.back(), 1.0f / 60, 1e-5f);

  const std::size_t before = a.size();
  anim->Play("b");
  // Clip "b" lasts 0.25 s, which is 15 frames at 1/60 s. The other 5 must add no samples.
  Step(20);
  EXPECT_EQ(a.size(), before) << "the replaced state stops";
  ASSERT_EQ(b.size(), 15u);
  EXPECT_EQ(b.back(), 1.0f);
  // A clip that has run out remains the current one; only its playing has stopped.
  EXPECT_EQ(anim->CurrentClip(), anim->FindClip("b"));
}

TEST_F(AnimatorTest, SlideEasesFromItsStartAndLandsExactlyOnItsEnd) {
  UIRect& rect = *Find("Panel").GetComponent<UIRect>();
  anim->Play("show");
  const float span = kSlideTo.y - kSlideFrom.y;
  // The slide takes 0.5 s, or 30 frames, so 6 frames are t = 0.2. The steps below add 9 and 15 to
  // reach 15 and then 30.
  Step(6);  // t = 0.2: an eased start has covered less than a fifth of the way
  EXPECT_GT(rect.anchoredPosition.y, kSlideFrom.y);
  EXPECT_LT(rect.anchoredPosition.y, kSlideFrom.y + 0.2f * span);
  Step(9);  // t = 0.5: half way
  // Half the time is half the way only if the easing is symmetric about its middle. The tolerance
  // of 0.5 is small beside the 1051.2 travelled.
  EXPECT_NEAR(rect.anchoredPosition.y, kSlideFrom.y + 0.5f * span, 0.5f);
  Step(15);
  // Compared exactly, so the last frame has to give the end point itself and not an interpolated
  // value close to it.
  EXPECT_EQ(rect.anchoredPosition, kSlideTo);
  EXPECT_FALSE(anim->IsPlaying());
}

}  // namespace
}  // namespace nf
