// Drawing: sprite bounds, frames drawn offscreen and read back, sorting,
// particle bursts, the software canvas, text labels, glyphs and their
// caches, and the sprite painter.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/camera.hpp"
#include "platform/draw_context.hpp"
#include "platform/headless/offscreen_target.hpp"
#include "platform/particle_system.hpp"
#include "platform/render_system.hpp"
#include "platform/scene.hpp"
#include "platform/soft_canvas.hpp"
#include "platform/sprite_painter.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/text_cache.hpp"
#include "platform/texture.hpp"
#include "drawn_world_fixture.hpp"
#include "soft_test_images.hpp"

namespace nf {
namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
// The bytes are 16, 32, 48. Red differs from black by 16, more than the tolerance of 10 in
// NearPred, so a cleared background cannot pass for a black frame or for one of the three test
// colours.
constexpr Color kBackground = Color::Rgb(0x102030);

// A sprite of a single colour gives the same reading at every inner pixel, however it is scaled or
// turned, so the tests can sample anywhere away from its edges. The image is 16 x 16 pixels
// whatever worldSize says, and pivot is a fraction of the size, with {0.5, 0.5} the centre.
SpritePtr SolidSprite(Color color, Vec2 worldSize = {1, 1}, Vec2 pivot = {0.5f, 0.5f}) {
  auto s = Sprite::Make("Solid", 16, 16, worldSize);
  paint::Clear(*s, color);
  s->pivot = pivot;
  return s;
}

struct Rgb {
  int r, g, b;
};

// GoogleTest finds this operator through the type's own namespace and uses it to print the colour
// when a predicate fails.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

bool Near(Rgb got, Color want, int tolerance) {
  // Channels from 0 to 1 become bytes, rounded by adding a half: 0.5 gives 0.5 * 255 + 0.5 = 128.
  // Alpha is left out of the comparison, and each channel has to be within the tolerance by
  // itself.
  const int w[3] = {static_cast<int>(want.r * 255 + 0.5f), static_cast<int>(want.g * 255 + 0.5f),
                    static_cast<int>(want.b * 255 + 0.5f)};
  return std::abs(got.r - w[0]) <= tolerance && std::abs(got.g - w[1]) <= tolerance && std::abs(got.b - w[2]) <= tolerance;
}
// For EXPECT_PRED2, which prints both sides on failure.
bool NearPred(Rgb got, Color want) { return Near(got, want, 10); }

// ---------------------------------------------------------------- bounds

class SpriteBoundsTest : public testing::WorldFixture {};

// One placement and the world-space box it must give. The parent's scale and the child's scale,
// position and angle are set separately, so that a case can show how they combine.
struct BoundsCase {
  const char* name;
  Vec2 worldSize;
  Vec2 pivot;
  Vec2 parentScale;
  Vec2 localScale;
  Vec2 localPosition;
  float degrees;
  bool flipX;
  Vec2 wantCenter;
  Vec2 wantSize;
};

TEST_F(SpriteBoundsTest, FullSizeAtTheCurrentScaleCentredByPivot) {
  // With a parent scale of 2 and a local scale of {0.5, 3}, a {2, 1} sprite measures {2 * 2 * 0.5,
  // 1 * 2 * 3} = {2, 6}, and its local x of 1 lands at 2. Turned 90 degrees about a bottom-left
  // pivot at (1, 1), the centre's offset (1, 0.5) becomes (-0.5, 1), so the centre is (0.5, 2).
  // Flipped, the offset is (-1, 0.5) and the centre (0, 1.5).
  const BoundsCase cases[] = {
      {"scaled", {2, 1}, {0.5f, 0.5f}, {1, 1}, {1.5f, 3}, {3, 4}, 0, false, {3, 4}, {3, 3}},
      {"parent scale multiplies", {2, 1}, {0.5f, 0.5f}, {2, 2}, {0.5f, 3}, {1, 0}, 0, false, {2, 0}, {2, 6}},
      {"negative scale is a mirror, not a smaller box", {2, 1}, {0.5f, 0.5f}, {1, 1}, {-1, 1}, {0, 0}, 0, false,
       {0, 0}, {2, 1}},
      {"bottom-left pivot", {2, 1}, {0, 0}, {1, 1}, {1, 1}, {1, 1}, 0, false, {2, 1.5f}, {2, 1}},
      {"turned a quarter", {2, 1}, {0.5f, 0.5f}, {1, 1}, {1, 1}, {0, 0}, 90, false, {0, 0}, {1, 2}},
      {"turned about the pivot", {2, 1}, {0, 0}, {1, 1}, {1, 1}, {1, 1}, 90, false, {0.5f, 2}, {1, 2}},
      {"turned an eighth", {2, 2}, {0.5f, 0.5f}, {1, 1}, {1, 1}, {0, 0}, 45, false, {0, 0}, {2.8284f, 2.8284f}},
      {"flipped about the pivot", {2, 1}, {0, 0}, {1, 1}, {1, 1}, {1, 1}, 0, true, {0, 1.5f}, {2, 1}},
  };
  // Filled in the order of the cases while the scene is built, so index i below is the renderer of
  // cases[i].
  std::vector<SpriteRenderer*> renderers;
  LoadScene([&](Scene& s) {
    for (const BoundsCase& c : cases) {
      SceneObject& parent = s.CreateObject("Parent");
      parent.transform.SetLocalScale({c.parentScale.x, c.parentScale.y, 1});
      SceneObject& child = s.CreateObject(c.name, &parent);
      child.transform.SetLocalScale({c.localScale.x, c.localScale.y, 1});
      child.transform.SetLocalPosition(c.localPosition);
      child.transform.SetLocalEulerAngles({0, 0, c.degrees});
      auto& r = child.AddComponent<SpriteRenderer>(SolidSprite(kRed, c.worldSize, c.pivot));
      r.flipX = c.flipX;
      renderers.push_back(&r);
    }
  });
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const BoundsCase& c = cases[i];
    SCOPED_TRACE(c.name);
    // The first pass has no pop and a flash alpha of 0, the second a pop of 1.8 and a flash alpha
    // of 0.8. Both are held against the same wanted box.
    for (float pop : {1.0f, 1.8f}) {
      // A pop and a flash are for the eye: the bounds the game reads stay put.
      renderers[i]->drawScale = pop;
      renderers[i]->flash = {1, 1, 1, pop - 1};
      const Bounds b = renderers[i]->WorldBounds();
      EXPECT_NEAR(b.center.x, c.wantCenter.x, 1e-4f);
      EXPECT_NEAR(b.center.y, c.wantCenter.y, 1e-4f);
      EXPECT_NEAR(b.size.x, c.wantSize.x, 1e-4f);
      EXPECT_NEAR(b.size.y, c.wantSize.y, 1e-4f);
    }
  }
  // The first case's local scale of {1.5, 3} is still in force, so a sprite 4 units wide measures
  // 4 * 1.5 = 6.
  renderers[0]->sprite = SolidSprite(kRed, {4, 4});
  EXPECT_NEAR(renderers[0]->WorldBounds().size.x, 6.0f, 1e-4f) << "a swapped sprite brings its own size";
  // With no sprite there is nothing to measure, and the box must shrink to zero size, not keep the
  // last sprite's.
  renderers[0]->sprite = nullptr;
  EXPECT_EQ(renderers[0]->WorldBounds().size, (Vec2{0, 0}));
}

// ---------------------------------------------------------------- frames

// A 90 x 160 screen with a camera of half-height 5: 16 pixels per world unit,
// the world origin at pixel (45, 80).
class OffscreenDrawTest : public testing::DrawnWorldFixture<90, 160> {
 protected:
  // Set by AddCamera, so it points into the scene that was built last. A scene built without
  // AddCamera leaves it at its old value.
  Camera* camera = nullptr;


  Camera& AddCamera(Scene& s, Vec2 at = {0, 0}) {
    SceneObject& o = s.CreateObject("Main Camera");
    o.transform.SetPosition(at);
    camera = &o.AddComponent<Camera>();
    camera->backgroundColor = kBackground;
    return *camera;
  }
  // The size is in world units, so at 16 pixels a unit the default sprite covers 16 x 16 screen
  // pixels, 8 to each side of its position.
  SpriteRenderer& AddSprite(Scene& s, Color color, Vec2 at, int order = 0, Vec2 size = {1, 1}) {
    SceneObject& o = s.CreateObject("Sprite");
    o.transform.SetPosition(at);
    return o.AddComponent<SpriteRenderer>(SolidSprite(color, size), order);
  }

  // Runs one frame that is drawn, as a capture would, and reads it back.
  void Draw() {
    // The request has to come before Step, because it is that step's frame that is drawn and then
    // read back.
    world->RequestDraw();
    Step();
    // A failed ASSERT returns from Draw alone, not from the test that called it. The checks after
    // the call still run, on whatever frame was read before.
    ASSERT_TRUE(world->DrewThisFrame());
    ASSERT_TRUE(target->ReadPixels(frame));
  }
  // The pixel at (x, y) of the y-up screen.
  Rgb At(int x, int y) const {
    // Rows are stored from the top down while y here counts from the bottom, hence kH - 1 - y. For
    // (45, 80) the row is 79 and the byte offset (79 * 90 + 45) * 4 = 28620. There is no range
    // check, so x and y must lie on the screen.
    const std::uint8_t* p = &frame.Pixels()[(static_cast<std::size_t>(kH - 1 - y) * kW + x) * 4];
    return {p[0], p[1], p[2]};
  }
  // Counts over half-open ranges: {6, 60, 26, 40} covers x from 6 to 31 and y from 60 to 99, so
  // rectangles that touch share no pixel. The area must lie within the screen, since At does not
  // check.
  int CountNear(Color c, ScreenRect area, int tolerance = 10) const {
    int n = 0;
    for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.h); ++y) {
      for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.w); ++x) {
        n += Near(At(x, y), c, tolerance) ? 1 : 0;
      }
    }
    return n;
  }
};

// A sprite, the camera that looks at it, and two probe pixels. The outside probe is what shows
// that the sprite has the right size and direction and does not merely cover the inside one.
struct PlaceCase {
  const char* name;
  Vec2 sprite;
  Vec2 size;
  Vec3 angles;  // Euler angles in degrees
  Vec2 cameraAt;
  Vec2 shake;
  Vec2 inside;   // screen pixels that must be red
  Vec2 outside;  // and one that must show the background
};

TEST_F(OffscreenDrawTest, WorldSpritesLandWhereTheCameraSeesThem) {
  // A world point lands at pixel x = 45 + 16 * (x - camera x) and y = 80 + 16 * (y - camera y), so
  // a sprite at y = 3 is centred on row 128. A 2-unit sprite reaches 16 pixels from its centre.
  // Turned 60 degrees about y it reaches 16 * cos 60 = 8, so x = 51 is red and x = 58 is not. At
  // 45 degrees about z, (55, 90) lies 14.1 pixels out along the bar and (55, 70) lies across it.
  const PlaceCase cases[] = {
      {"origin at the centre", {0, 0}, {1, 1}, {}, {0, 0}, {0, 0}, {45, 80}, {45, 90}},
      {"up is up", {0, 3}, {1, 1}, {}, {0, 0}, {0, 0}, {45, 128}, {45, 32}},
      {"left is left", {-2, 0}, {1, 1}, {}, {0, 0}, {0, 0}, {13, 80}, {77, 80}},
      {"the camera moves the view", {0, 0}, {1, 1}, {}, {1, 0}, {0, 0}, {29, 80}, {45, 80}},
      {"a quarter turn makes a wide sprite tall", {0, 0}, {2, 0.5f}, {0, 0, 90}, {0, 0}, {0, 0}, {45, 92}, {57, 80}},
      {"angles turn counter-clockwise", {0, 0}, {2, 0.5f}, {0, 0, 45}, {0, 0}, {0, 0}, {55, 90}, {55, 70}},
      {"shake moves the drawn image only", {0, 0}, {1, 1}, {}, {0, 0}, {20, 0}, {65, 80}, {45, 80}},
      // 32 x 8 pixels flat on: a spin about an in-plane axis foreshortens it.
      {"a turn about y narrows it, as a spinning coin", {0, 0}, {2, 0.5f}, {0, 60, 0}, {0, 0}, {0, 0}, {51, 80}, {58, 80}},
      {"past a quarter turn about y it shows its back", {0, 0}, {2, 0.5f}, {0, 120, 0}, {0, 0}, {0, 0}, {39, 80}, {32, 80}},
      {"a turn about x flattens it", {0, 0}, {0.5f, 2}, {60, 0, 0}, {0, 0}, {0, 0}, {45, 86}, {45, 93}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoadScene([&](Scene& s) {
      AddCamera(s, c.cameraAt);
      AddSprite(s, kRed, c.sprite, 0, c.size).GetTransform().SetEulerAngles(c.angles);
    });
    // Given in pixels: 20 moves the centre from 45 to 65. It is assigned in every case, zero
    // included, so one case's shake cannot carry over into the next.
    world->Render().worldOffset = c.shake;
    Draw();
    EXPECT_PRED2(NearPred, At(static_cast<int>(c.inside.x), static_cast<int>(c.inside.y)), kRed);
    EXPECT_PRED2(NearPred, At(static_cast<int>(c.outside.x), static_cast<int>(c.outside.y)), kBackground);
    // Two opposite corners show that the background fills the whole screen and that nothing is
    // drawn far from the sprite.
    EXPECT_PRED2(NearPred, At(1, 1), kBackground);
    EXPECT_PRED2(NearPred, At(kW - 2, kH - 2), kBackground);
    // Pixel (45, 80) is the middle of the screen, so it must map back to the camera's own x, even
    // in the case with a shake.
    EXPECT_EQ(camera->ScreenToWorldPoint({45, 80}).x, c.cameraAt.x) << "the shake never reaches the camera";
  }
}

TEST_F(OffscreenDrawTest, SortingOrderDecidesWhichOverlappingSpriteIsOnTop) {
  // Red covers x from 37 to 53. Green sits 0.25 units, or 4 pixels, further right and covers 41 to
  // 57. So 45 lies in both, 39 in red alone and 55 in green alone, and one frame shows both the
  // order and that both were drawn.
  struct Case {
    const char* name;
    int redOrder, greenOrder;
    bool reEnableRed;  // re-registers red after green
    Color top;
  };
  const Case cases[] = {
      {"higher order on top", 0, 1, false, kGreen},
      {"higher order on top though made first", 5, -3, false, kRed},
      {"equal orders: registered later on top", 2, 2, false, kGreen},
      {"equal orders: re-enabled counts as registered later", 2, 2, true, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteRenderer* red = nullptr;
    LoadScene([&](Scene& s) {
      AddCamera(s);
      red = &AddSprite(s, kRed, {0, 0}, c.redOrder);
      AddSprite(s, kGreen, {0.25f, 0}, c.greenOrder);
    });
    if (c.reEnableRed) {
      // Switching off and on again takes red out of the draw list and puts it back behind green,
      // which decides between equal orders.
      red->SetEnabled(false);
      red->SetEnabled(true);
    }
    Draw();
    EXPECT_PRED2(NearPred, At(45, 80), c.top);
    EXPECT_PRED2(NearPred, At(39, 80), kRed) << "red alone there";
    EXPECT_PRED2(NearPred, At(55, 80), kGreen) << "green alone there";
  }
}

TEST_F(OffscreenDrawTest, EqualOrdersKeepRegistrationOrderAmongMany) {
  // Enough sprites that a sort which is not stable would shuffle equal keys.
  constexpr int kCount = 64;
  LoadScene([&](Scene& s) {
    AddCamera(s);
    for (int i = 0; i < kCount; ++i) {
      // 7 leaves 1 when divided by 3, so the order is simply i % 3. Neighbours in the registration
      // order therefore have different sort keys, and the sort has real work to do.
      const int order = (i * 7) % 3;  // 0 1 2 0 1 2 ... scrambled
      // True for one sprite alone: i = 62, where 62 % 3 = 2 and 62 + 3 >= 64. The one before it in
      // that order, i = 59, gives 62 and stays red. All the sprites share one spot, so the middle
      // pixel is green only if number 62 is drawn last.
      const bool lastOfTop = order == 2 && i + 3 >= kCount;
      AddSprite(s, lastOfTop ? kGreen : (order == 2 ? kRed : kBlue), {0, 0}, order);
    }
  });
  Draw();
  EXPECT_PRED2(NearPred, At(45, 80), kGreen);
}

// Writes its name into a shared log when drawn, so a frame shows its order.
class DrawLog : public Component, public WorldDrawable {
 public:
  // The log is held by reference, so the string must outlive the last frame in which this
  // component is drawn.
  DrawLog(char name, int order, std::string& log) : name_(name), order_(order), log_(log) {}
  int SortingOrder() const override { return order_; }
  void Draw(DrawContext&, const Camera&) override { log_.push_back(name_); }
  // Registering here and leaving in OnDisable ties the place in the draw list to the enabled
  // state. This is what lets the test below reorder drawables with SetEnabled alone.
  void OnEnable() override { GetWorld().Render().Add(*this); }
  void OnDisable() override { GetWorld().Render().Remove(*this); }

 private:
  char name_;
  int order_;
  std::string& log_;
};

// Drawables a to h with orders 1 0 1 0 1 0 1 0 (made in that order), then
// drawables leave (lower case) or come back (upper case) in the given order;
// the frame shows what stays, by sorting order, then by when each
// registered: a return counts as registering anew.
TEST_F(OffscreenDrawTest, TheDrawOrderSurvivesDrawablesLeavingAndReturningInAnyOrder) {
  // Take "cfCbFhB". Order 0 starts as b d f h; f and b leave, f returns, h leaves and b returns,
  // which gives d f b. Order 1 starts as a c e g; c leaves and returns, which gives a e g c. The
  // frame writes order 0 first: "dfbaegc".
  const struct {
    const char* name;
    const char* changes;
    const char* drawn;
  } cases[] = {
      {"none leave", "", "bdfhaceg"},
      {"the first made", "a", "bdfhceg"},
      {"the last made", "h", "bdfaceg"},
      {"from the middle", "d", "bfhaceg"},
      {"first to last", "abcdefg", "h"},
      {"last to first", "hgfedcb", "a"},
      {"every other", "bdfh", "aceg"},
      {"scattered", "gbeh", "dfac"},
      {"all", "hbgafced", ""},
      {"one back is drawn last of its order", "aA", "bdfhcega"},
      {"leave and return in turns", "cfCbFhB", "dfbaegc"},
      {"all then back in another order", "abcdefghHGFEDCBA", "hfdbgeca"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string log;
    std::vector<DrawLog*> drawables;
    LoadScene([&](Scene& s) {
      AddCamera(s);
      for (char name = 'a'; name <= 'h'; ++name) {
        SceneObject& o = s.CreateObject(std::string(1, name));
        // The letter codes alternate between odd and even, 'a' being odd, so a, c, e, g get order
        // 1 and b, d, f, h get order 0.
        drawables.push_back(&o.AddComponent<DrawLog>(name, name % 2 == 0 ? 0 : 1, log));
      }
    });
    for (const char* change = c.changes; *change; ++change) {
      // The character functions are defined for unsigned char values and EOF, hence the casts
      // before isupper and tolower.
      const bool back = std::isupper(static_cast<unsigned char>(*change));
      const char name = static_cast<char>(std::tolower(static_cast<unsigned char>(*change)));
      drawables[static_cast<std::size_t>(name - 'a')]->SetEnabled(back);
    }
    Draw();
    EXPECT_EQ(log, c.drawn);
    // The log shows only what was drawn. The count also catches an entry that stays registered
    // without drawing.
    EXPECT_EQ(world->Render().DrawableCount(), std::string(c.drawn).size());
  }
}

TEST_F(OffscreenDrawTest, DisabledOrInactiveSpritesAreNotDrawn) {
  SpriteRenderer* red = nullptr;
  LoadScene([&](Scene& s) {
    AddCamera(s);
    red = &AddSprite(s, kRed, {0, 0});
  });
  // Three ways to vanish are tried in turn: the component switched off, its object made inactive,
  // and the object destroyed. In between, the sprite is shown to come back, so that a background
  // pixel is not just the result of the step before.
  red->SetEnabled(false);
  Draw();
  EXPECT_PRED2(NearPred, At(45, 80), kBackground);
  red->SetEnabled(true);
  red->Object().SetActive(false);
  Draw();
  EXPECT_PRED2(NearPred, At(45, 80), kBackground);
  red->Object().SetActive(true);
  Draw();
  EXPECT_PRED2(NearPred, At(45, 80), kRed);
  // From here on red points to a destroyed component and must not be used. The empty draw list
  // shows that destruction also unregisters it.
  red->Object().DestroyNow();
  Draw();
  EXPECT_PRED2(NearPred, At(45, 80), kBackground);
  EXPECT_EQ(world->Render().DrawableCount(), 0u);
}

TEST_F(OffscreenDrawTest, FlashAndPopChangeOnlyTheDrawnImage) {
  SpriteRenderer* red = nullptr;
  LoadScene([&](Scene& s) {
    AddCamera(s);
    red = &AddSprite(s, kRed, {0, 0});  // 16 px across
  });
  red->flash = {1, 1, 1, 1};
  Draw();
  EXPECT_PRED2(NearPred, At(45, 80), (Color{1, 1, 1, 1})) << "a full flash is white";
  // The flash alpha is how far the sprite's colour moves towards the flash colour. Halfway from
  // red to white is {1, 0.5, 0.5}, so green and blue read about 128.
  red->flash = {1, 1, 1, 0.5f};
  Draw();
  EXPECT_PRED2(NearPred, At(45, 80), (Color{1, 0.5f, 0.5f, 1})) << "half a flash is half way";
  // An alpha of 0 turns the flash off although its colour is still white, so the pop is measured
  // on plain red.
  red->flash.a = 0;
  red->drawScale = 2;  // 32 px across
  Draw();
  // Twelve pixels from the centre lies outside the normal half width of 8 and inside the doubled
  // one of 16, so the same probe tells both states apart.
  EXPECT_PRED2(NearPred, At(45 + 12, 80), kRed) << "popped larger";
  red->drawScale = 1;
  Draw();
  EXPECT_PRED2(NearPred, At(45 + 12, 80), kBackground);
}

TEST_F(OffscreenDrawTest, ADrawAngleTurnsOnlyTheDrawnImage) {
  SpriteRenderer* tall = nullptr;
  LoadScene([&](Scene& s) {
    AddCamera(s);
    tall = &AddSprite(s, kRed, {0, 0}, 0, {0.5f, 2});  // 8 x 32 px
  });
  const Bounds before = tall->WorldBounds();
  // The sprite reaches 4 pixels sideways and 16 up. A quarter turn swaps these, so the probe 12
  // pixels to the right turns red and the one 12 pixels up shows the background.
  tall->drawDegrees = -90;
  Draw();
  EXPECT_PRED2(NearPred, At(45 + 12, 80), kRed) << "lying on its side";
  EXPECT_PRED2(NearPred, At(45, 80 + 12), kBackground);
  EXPECT_EQ(tall->WorldBounds().size, before.size) << "the bounds the logic reads stay upright";
  EXPECT_EQ(tall->GetTransform().EulerAngles().z, 0);
}

TEST_F(OffscreenDrawTest, RepaintedSpritesAreUploadedAgain) {
  auto sprite = Sprite::Make("Badge", 16, 16, {1, 1});
  paint::Clear(*sprite, kRed);
  LoadScene([&](Scene& s) {
    AddCamera(s);
    // AddSprite makes a sprite of its own, which is replaced here before a frame is drawn. The
    // test keeps a pointer to the shared one so that it can repaint the pixels in place.
    AddSprite(s, kRed, {0, 0}).sprite = sprite;
  });
  Draw();
  EXPECT_PRED2(NearPred, At(45, 80), kRed);
  paint::Clear(*sprite, kGreen);
  Draw();
  EXPECT_PRED2(NearPred, At(45, 80), kGreen);
  // Both versions of the image have been drawn by now, yet the count is 1: it tells how many
  // images are held, not how many uploads were made.
  EXPECT_EQ(target->Context().UploadCount(), 1u) << "the new pixels replace the old texture";
}

// A reloaded scene paints its panels anew, and each game makes a new
// screenshot texture: the canvas lets go of the copies that no frame has
// asked for since the load before, instead of keeping one per game for ever.
TEST_F(OffscreenDrawTest, TheCanvasLetsGoOfImagesThatScenesPastDrew) {
  auto kept = Sprite::Make("Kept", 16, 16, {1, 1});
  paint::Clear(*kept, kRed);
  std::vector<SpritePtr> painted;  // alive, so no two share an address
  // The builder runs again on each load. It captures kept and painted by reference, so both must
  // live as long as the scene can be loaded.
  world->RegisterScene("Again", 50, [&](Scene& s) {
    AddCamera(s);
    AddSprite(s, kRed, {0, 0}).sprite = kept;
    auto fresh = Sprite::Make("Fresh", 16, 16, {1, 1});
    paint::Clear(*fresh, kGreen);
    painted.push_back(fresh);
    AddSprite(s, kGreen, {1, 0}).sprite = fresh;
  });
  world->LoadSceneNow("Again");
  // Each round draws the current build and then replaces it; the load that was asked for takes
  // place in the Step. With the first build that makes nine, each with a fresh sprite that gets
  // drawn, so a canvas that let go of nothing would hold at least ten images: nine fresh ones and
  // the kept one.
  for (int load = 0; load < 8; ++load) {
    Draw();
    world->LoadScene("Again");
    Step();
  }
  Draw();
  // The kept sprite, the last two builds' own, and one a build made and replaced.
  EXPECT_LE(target->Context().UploadCount(), 4u) << "a copy of every build's sprite was kept";
  EXPECT_PRED2(NearPred, At(45, 80), kRed) << "what the scene draws is still there";
}

TEST_F(OffscreenDrawTest, BackgroundThenWorldThenUi) {
  LoadScene([&](Scene& s) {
    AddCamera(s);
    AddSprite(s, kRed, {0, 0});
  });
  // The hook gets the context before the world is drawn, and its gradient covers the whole screen
  // from the first colour at the top to the second at the bottom.
  world->Render().background = [](DrawContext& ctx, const Camera&) { ctx.FillGradient(kGreen, kBlue); };
  world->Render().worldOffset = {30, 0};
  // Starts at a value that the check at the end rejects, so a UI hook that is never called fails
  // the test.
  Vec2 offsetSeenByUi{-1, -1};
  world->Render().drawUi = [&](DrawContext& ctx) {
    offsetSeenByUi = ctx.Offset();
    ctx.FillRect({0, 0, 20, 20}, kRed);  // bottom-left corner, over everything
  };
  Draw();
  // The shaken sprite covers x from 67 to 83 and y from 72 to 88, so neither probe touches it. Row
  // 30 is near the bottom of the y-up screen, hence mostly blue.
  const Rgb top = At(5, kH - 2), bottom = At(70, 30);
  EXPECT_GT(top.g, 200);
  EXPECT_LT(top.b, 55);
  EXPECT_GT(bottom.b, top.b) << "the gradient runs to blue at the bottom";
  EXPECT_PRED2(NearPred, At(45 + 30, 80), kRed) << "the world over the background";
  EXPECT_PRED2(NearPred, At(5, 5), kRed) << "the UI over the background";
  EXPECT_EQ(offsetSeenByUi, (Vec2{0, 0})) << "the UI does not shake";
}

TEST_F(OffscreenDrawTest, WithoutACameraOnlyTheUiIsDrawn) {
  LoadScene([&](Scene& s) { AddSprite(s, kRed, {0, 0}); });
  world->Render().drawUi = [](DrawContext& ctx) { ctx.FillRect({0, 0, 10, 10}, kBlue); };
  Draw();
  // With no camera there is no background colour to clear with and no view for the sprite. The
  // middle must be plain black, while the UI, which needs no camera, still appears.
  EXPECT_PRED2(NearPred, At(45, 80), (Color{0, 0, 0, 1}));
  EXPECT_PRED2(NearPred, At(5, 5), kBlue);
}

TEST_F(OffscreenDrawTest, ReadsNothingBeforeTheFirstFrameAndFollowsTheScreenSize) {
  Texture2D out(3, 3);
  EXPECT_FALSE(target->ReadPixels(out)) << "nothing drawn yet";
  LoadScene([&](Scene& s) {
    AddCamera(s);
    AddSprite(s, kRed, {0, 0});
  });
  // Changing the size after the scene is loaded shows that the target follows the screen at the
  // next frame. The texture handed in is 3 x 3 and has to be resized too.
  world->screen = {60, 100};
  const std::uint64_t before = out.Version();
  ASSERT_TRUE(world->ReadScreen(out));
  EXPECT_EQ(out.Width(), 60);
  EXPECT_EQ(out.Height(), 100);
  EXPECT_GT(out.Version(), before) << "a resized read must still look new to an uploader";
  // Row 50, column 30 of a frame 60 pixels wide. At 100 pixels high a world unit is 10 pixels, so
  // the sprite covers 5 pixels to each side of the middle and this pixel is well inside it.
  const std::uint8_t* centre = &out.Pixels()[(50 * 60 + 30) * 4];
  EXPECT_EQ(centre[0], 255);
  EXPECT_EQ(centre[1], 0);
  EXPECT_EQ(centre[3], 255) << "frames are opaque";

  const std::string path = (std::filesystem::temp_directory_path() / "numfall_render_test.png").string();
  ASSERT_TRUE(target->SavePng(path));
  Texture2D loaded(1, 1);
  std::vector<std::uint8_t> bytes;
  {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // fgetc returns an int so that EOF stays distinct from the byte 255. Stored in a char, a 255
    // within the image could end the loop early.
    for (int ch; (ch = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(ch));
    std::fclose(f);
  }
  std::filesystem::remove(path);
  ASSERT_TRUE(loaded.LoadImage(bytes));
  EXPECT_EQ(loaded.Width(), 60);
  // PNG loses nothing, so the pixels written and loaded again must match the frame byte for byte,
  // with no tolerance.
  EXPECT_EQ(loaded.Pixels(), out.Pixels());
}

// ---------------------------------------------------------------- particles

class ParticleTest : public testing::WorldFixture {
 protected:
  ParticleSystem& AddBurst(Scene& s, Vec2 at = {0, 0}) {
    SceneObject& o = s.CreateObject("Burst");
    o.transform.SetPosition(at);
    return o.AddComponent<ParticleSystem>();
  }
};

TEST_F(ParticleTest, ParticlesDieAfterBaseLifetimeTimesMultiplier) {
  struct Case {
    float base, multiplier;
    int frames;  // at 60 frames a second
  };
  // The frame counts are base * multiplier * 60: 0.5 * 2 gives 60 frames, 0.5 * 0.5 gives 15 and
  // 0.2 * 3 gives 36. Checking both one frame early and on the frame itself pins the end of the
  // burst exactly.
  for (const Case c : {Case{0.5f, 2, 60}, Case{0.5f, 0.5f, 15}, Case{1, 1, 60}, Case{0.2f, 3, 36}}) {
    SCOPED_TRACE(::testing::Message() << c.base << " s x " << c.multiplier);
    ParticleSystem* burst = nullptr;
    LoadScene([&](Scene& s) { burst = &AddBurst(s); });
    burst->main.startLifetime = c.base;
    burst->main.startLifetimeMultiplier = c.multiplier;
    // The ring is switched on to show that it neither adds to the particle count nor keeps the
    // burst playing past the particles' lifetime.
    burst->ring = true;
    burst->Play();
    EXPECT_TRUE(burst->IsPlaying());
    EXPECT_EQ(burst->Particles().size(), static_cast<std::size_t>(burst->burstCount));
    Step(c.frames - 1);
    EXPECT_TRUE(burst->IsPlaying()) << "one frame short of the lifetime";
    EXPECT_EQ(burst->Particles().size(), static_cast<std::size_t>(burst->burstCount));
    Step();
    EXPECT_FALSE(burst->IsPlaying());
    EXPECT_TRUE(burst->Particles().empty());
  }
}

TEST_F(ParticleTest, BurstFliesAlongTheConeFromWhereTheObjectIs) {
  ParticleSystem* burst = nullptr;
  LoadScene([&](Scene& s) { burst = &AddBurst(s, {2, 3}); });
  burst->GetTransform().SetEulerAngles({0, 0, 90});  // up now points to -x
  // No spread, and equal lowest and highest speeds, take the chance out of the burst, so one
  // expected position holds for every particle. 4 units a second for 0.25 seconds is 1 unit, from
  // (2, 3) to (1, 3).
  burst->spreadDegrees = 0;
  burst->main.startSpeedMin = burst->main.startSpeedMax = 4;
  burst->burstCount = 100;
  burst->main.maxParticles = 10;
  burst->Play();
  ASSERT_EQ(burst->Particles().size(), 10u) << "a burst is capped by maxParticles";
  burst->Simulate(0.25f);
  for (const auto& p : burst->Particles()) {
    EXPECT_NEAR(p.position.x, 1, 1e-4f);
    EXPECT_NEAR(p.position.y, 3, 1e-4f);
  }

  // A replay starts over from where the object is now, with gravity pulling.
  burst->GetTransform().SetPosition({-1, 0});
  burst->GetTransform().SetEulerAngles({0, 0, 0});
  burst->main.gravity = 8;
  burst->Play();
  for (const auto& p : burst->Particles()) EXPECT_EQ(p.position, (Vec2{-1, 0}));
  // Fifteen steps of 1/60 make 0.25 seconds. The speed falls from 4 to 4 - 8 * 0.25 = 2 and the
  // exact height is 1 - 0.25 = 0.75. Moving in whole frames can miss the true curve by about 8 *
  // 0.25 / 60 / 2 = 0.017, which is why the height is allowed 0.03 and the speed much less.
  for (int i = 0; i < 15; ++i) burst->Simulate(1.0f / 60);
  for (const auto& p : burst->Particles()) {
    EXPECT_NEAR(p.position.x, -1, 1e-4f);
    EXPECT_NEAR(p.velocity.y, 4 - 8 * 0.25f, 1e-3f);
    EXPECT_NEAR(p.position.y, 4 * 0.25f - 0.5f * 8 * 0.25f * 0.25f, 0.03f);
  }

  // All round: directions cover every quadrant.
  burst->spreadDegrees = 360;
  burst->burstCount = 10;
  burst->Play();
  burst->Simulate(0.1f);
  int quadrants = 0;
  for (const auto& p : burst->Particles()) {
    const Vec2 d = p.position - Vec2{-1, 0};
    // Each particle sets one of four bits, numbered 1 for right plus 2 for up: one flying up and
    // to the right sets bit 3. All four quadrants together give 0xf.
    quadrants |= 1 << ((d.x > 0 ? 1 : 0) + (d.y > 0 ? 2 : 0));
  }
  EXPECT_EQ(quadrants, 0xf);
}

TEST_F(ParticleTest, StopAndDisableEndTheBurstAndEffectsLeaveTheGameRandomAlone) {
  ParticleSystem* burst = nullptr;
  LoadScene([&](Scene& s) { burst = &AddBurst(s); });
  burst->Play();
  // Stop and disabling are checked separately, each after a fresh Play. Enabling again afterwards
  // must leave the effect in a state where it can be played once more.
  burst->Stop();
  EXPECT_FALSE(burst->IsPlaying());
  burst->Play();
  burst->SetEnabled(false);
  EXPECT_FALSE(burst->IsPlaying()) << "a pooled effect must not come back mid-burst";
  burst->SetEnabled(true);

  // An untouched world to compare with. The next random values agree only if both worlds began
  // from the same seed and none of the six bursts or three frames drew from the game's source.
  World quiet(7);
  for (int i = 0; i < 5; ++i) burst->Play();
  Step(3);
  EXPECT_EQ(world->random.Value(), quiet.random.Value()) << "effects draw from their own source";
}

class ParticleDrawTest : public OffscreenDrawTest {};

TEST_F(ParticleDrawTest, ParticlesAreDrawnInTheWorldPassBySortingOrder) {
  ParticleSystem* burst = nullptr;
  LoadScene([&](Scene& s) {
    AddCamera(s);
    // 3 units is 48 pixels, so green reaches 24 pixels from the centre. A particle of 1.5 units
    // reaches 12. The probe 20 pixels up therefore stays green even when the burst is drawn on
    // top.
    AddSprite(s, kGreen, {0, 0}, 1, {3, 3});
    SceneObject& o = s.CreateObject("Burst");
    burst = &o.AddComponent<ParticleSystem>();
  });
  ASSERT_NE(burst->sprite, nullptr) << "a soft dot by default";
  // Zero speed keeps the particles piled up on the centre, and the 10 second lifetime below keeps
  // them alive through both frames, so only the sorting order changes between the two.
  burst->main.startSpeedMin = burst->main.startSpeedMax = 0;
  burst->main.startSizeMin = burst->main.startSizeMax = 1.5f;
  burst->main.startColorA = burst->main.startColorB = kRed;
  burst->main.startLifetime = 10;
  burst->Play();
  Draw();
  EXPECT_PRED2(NearPred, At(45, 80), kGreen) << "under the sprite of higher order";
  burst->sortingOrder = 2;
  Draw();
  EXPECT_PRED2(NearPred, At(45, 80), kRed) << "over it";
  EXPECT_PRED2(NearPred, At(45, 80 + 20), kGreen) << "a small dot stays small";
}


// ---------------------------------------------------------------- software canvas

// A frame buffer with a canvas on it, filled with a colour ramp so that every
// blend shows.
struct CanvasFrame {
  static constexpr int kW = 96, kH = 80;
  // The parentheses make 96 * 80 * 4 = 30720 zero bytes. In braces the number would be taken as an
  // element of the vector.
  std::vector<std::uint8_t> px = std::vector<std::uint8_t>(kW * kH * 4);
  SoftCanvas canvas;

  CanvasFrame() {
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kW + x) * 4];
        // At most 95 * 2 = 190 and 79 * 3 = 237, so the ramp does not wrap around in a byte.
        p[0] = static_cast<std::uint8_t>(x * 2), p[1] = static_cast<std::uint8_t>(y * 3), p[2] = 90, p[3] = 255;
      }
    }
    // The canvas draws through this raw address. The vector must not be resized afterwards, and a
    // copied frame would have to attach its canvas to its own pixels.
    canvas.Attach(px.data(), kW, kH, kW * 4);
  }
  const std::uint8_t* At(int x, int y) const { return &px[(static_cast<std::size_t>(y) * kW + x) * 4]; }
};

using testing::ImageOf;
using testing::TestSprites;

// Draws that cover the canvas's paths: scaled up and down past a level,
// mirrored, turned, added, filled with a colour, tinted, partial, clipped.
std::vector<SoftDraw> TestDraws(const SoftImage& image) {
  // Starts each draw with the whole image as its source and everything else at its defaults. The
  // fractional positions and sizes keep pixel centres off texel centres, so the filtering is
  // tested as well.
  auto make = [&](float x, float y, float w, float h) {
    SoftDraw d;
    d.srcW = static_cast<float>(image.Width());
    d.srcH = static_cast<float>(image.Height());
    d.x = x, d.y = y, d.w = w, d.h = h;
    return d;
  };
  // The tests name a failing draw by its index here: 0 to 2 scale, 3 is mirrored, 4 turned, 5 and
  // 6 added, 7 is a silhouette, 8 tinted and 9 a part of the image. Adding a draw at the end keeps
  // these numbers.
  std::vector<SoftDraw> draws;
  draws.push_back(make(3.3f, 2.7f, 81.5f, 70.2f));     // larger
  draws.push_back(make(10.6f, 12.1f, 33.4f, 29.8f));   // smaller
  draws.push_back(make(40.2f, 30.9f, 9.7f, 8.3f));     // much smaller: a lower level
  SoftDraw flipped = make(5.5f, 4.5f, 60.3f, 55.1f);
  flipped.flipX = flipped.flipY = true;
  draws.push_back(flipped);
  SoftDraw turned = make(20.1f, 10.4f, 50.6f, 40.2f);
  turned.degrees = 33;
  draws.push_back(turned);
  SoftDraw added = make(2.2f, 8.8f, 88.0f, 30.5f);
  added.blend = SoftBlend::Add;
  draws.push_back(added);
  SoftDraw smallAdded = make(30.4f, 20.6f, 14.2f, 11.9f);  // half size or less: the nearest texels
  smallAdded.blend = SoftBlend::Add;
  smallAdded.flipX = true;
  draws.push_back(smallAdded);
  SoftDraw silhouette = make(12.0f, 6.0f, 70.0f, 66.0f);
  silhouette.silhouette = true;
  silhouette.tint[0] = 1, silhouette.tint[1] = 0.9f, silhouette.tint[2] = 0.2f, silhouette.tint[3] = 0.7f;
  draws.push_back(silhouette);
  SoftDraw tinted = make(-20.5f, -15.5f, 90.0f, 80.0f);  // partly off the canvas
  tinted.tint[0] = 0.3f, tinted.tint[1] = 0.6f, tinted.tint[2] = 1, tinted.tint[3] = 0.55f;
  draws.push_back(tinted);
  SoftDraw part = make(8.0f, 8.0f, 40.0f, 60.0f);
  // Starting at texel (3, 5) and taking at most width - 6 by height - 9 texels leaves 3 columns
  // and 4 rows unused at the far sides. The part thus stays within the image as long as it is
  // wider than 6 and taller than 9 texels.
  part.srcX = 3, part.srcY = 5;
  part.srcW = static_cast<float>(std::min(image.Width() - 6, 30));
  part.srcH = static_cast<float>(std::min(image.Height() - 9, 40));
  draws.push_back(part);
  return draws;
}

TEST(SoftCanvasTest, WideAndNarrowKernelsDrawTheSamePixels) {
  if (!SoftCanvas::HasWideKernels()) GTEST_SKIP() << "no AVX2 on this processor: only one set of kernels";
  for (const SpritePtr& sprite : TestSprites()) {
    const SoftImage image = ImageOf(*sprite);
    const std::vector<SoftDraw> draws = TestDraws(image);
    for (std::size_t i = 0; i < draws.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << sprite->name << " draw " << i);
      CanvasFrame wide, narrow;
      // Both frames start from the same ramp and differ only in this switch. The results must be
      // equal to the byte, so a change to one set of kernels has to be matched in the other,
      // rounding included.
      narrow.canvas.SetWideKernels(false);
      wide.canvas.Draw(image, draws[i]);
      narrow.canvas.Draw(image, draws[i]);
      EXPECT_EQ(wide.px, narrow.px);
      // Two frames that were both left blank would also be equal, so the result is compared with
      // an undrawn ramp as well.
      EXPECT_NE(wide.px, CanvasFrame().px) << "the draw left a mark";
    }
  }
}

TEST(SoftCanvasTest, SkippingEmptyTexelsNeverLosesInk) {
  // The same images with every empty texel made barely there: nothing is
  // skipped then, and the frames may differ by rounding only.
  for (const SpritePtr& sprite : TestSprites()) {
    Sprite filled = *sprite;
    // Only the alpha changes, from 0 to 1 out of 255, and it does so in a copy, so the sprite
    // itself stays as the sparse image needs it.
    for (std::size_t i = 0; i + 3 < filled.rgba.size(); i += 4) {
      if (filled.rgba[i + 3] == 0) filled.rgba[i + 3] = 1;
    }
    const SoftImage sparse = ImageOf(*sprite), dense = ImageOf(filled);
    const std::vector<SoftDraw> draws = TestDraws(sparse);
    for (std::size_t i = 0; i < draws.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << sprite->name << " draw " << i);
      CanvasFrame a, b;
      a.canvas.Draw(sparse, draws[i]);
      b.canvas.Draw(dense, draws[i]);
      int worst = 0;
      // The bytes are widened to int before the subtraction, so a difference below zero does not
      // wrap. The worst channel of the whole frame decides, which lets not even one lost pixel
      // hide in an average.
      for (std::size_t k = 0; k < a.px.size(); ++k) worst = std::max(worst, std::abs(a.px[k] - b.px[k]));
      EXPECT_LE(worst, 3);
    }
  }
}

TEST(SoftCanvasTest, BlendsFollowTheirFormulas) {
  auto solid = Sprite::Make("Solid", 8, 8, {1, 1});
  paint::Clear(*solid, Color{1, 0, 0, 1});
  const SoftImage red = ImageOf(*solid);
  // Half red over blue gives 255 * 0.5 = 128 red and leaves 127 of the blue. Over a clear frame a
  // quarter of red gives 64 in both red and alpha, so the frame holds colours already multiplied
  // by their alpha. Adding 128 to 200 stops at 255 and leaves the frame's alpha of 77 as it was.
  const struct {
    const char* name;
    SoftBlend blend;
    float tint[4];
    bool silhouette;
    std::array<int, 4> frame, want;
  } cases[] = {
      {"half red over blue", SoftBlend::Over, {1, 1, 1, 0.5f}, false, {0, 0, 255, 255}, {128, 0, 127, 255}},
      {"opaque covers", SoftBlend::Over, {1, 1, 1, 1}, false, {10, 200, 30, 255}, {255, 0, 0, 255}},
      {"over a clear frame builds alpha", SoftBlend::Over, {1, 1, 1, 0.25f}, false, {0, 0, 0, 0}, {64, 0, 0, 64}},
      {"tint multiplies", SoftBlend::Over, {0.5f, 1, 1, 1}, false, {0, 0, 0, 255}, {128, 0, 0, 255}},
      {"light adds and saturates", SoftBlend::Add, {1, 1, 1, 0.5f}, false, {200, 40, 50, 77}, {255, 40, 50, 77}},
      {"a silhouette takes the colour", SoftBlend::Over, {0, 1, 0, 1}, true, {0, 0, 255, 255}, {0, 255, 0, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> px(16 * 16 * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
      for (int k = 0; k < 4; ++k) px[i + k] = static_cast<std::uint8_t>(c.frame[k]);
    }
    SoftCanvas canvas;
    canvas.Attach(px.data(), 16, 16, 16 * 4);
    SoftDraw d;
    d.srcW = d.srcH = 8;
    d.x = 4, d.y = 4, d.w = d.h = 8;
    std::copy(std::begin(c.tint), std::end(c.tint), d.tint);
    d.blend = c.blend;
    d.silhouette = c.silhouette;
    canvas.Draw(red, d);
    // The draw covers pixels 4 to 11 both ways, so (8, 8) is well inside and (2, 2) well outside.
    // Inside, 2 steps of rounding are allowed; outside, nothing may change at all.
    const std::uint8_t* inside = &px[(8 * 16 + 8) * 4];
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(inside[k], c.want[k], 2) << "channel " << k;
    const std::uint8_t* outside = &px[(2 * 16 + 2) * 4];
    for (int k = 0; k < 4; ++k) EXPECT_EQ(outside[k], c.frame[k]) << "untouched outside, channel " << k;
  }
}

TEST(SoftCanvasTest, DrawsCoverThePixelsWhoseCentresTheyContainWithinTheClip) {
  auto solid = Sprite::Make("Solid", 4, 4, {1, 1});
  paint::Clear(*solid, Color{1, 1, 1, 1});
  const SoftImage white = ImageOf(*solid);
  std::vector<std::uint8_t> px(32 * 32 * 4, 0);
  SoftCanvas canvas;
  canvas.Attach(px.data(), 32, 32, 32 * 4);
  canvas.SetClip(0, 0, 32, 20);
  SoftDraw d;
  d.srcW = d.srcH = 4;
  // The draw spans x from 10.4 to 20.6. The centre of column 10 is 10.5 and that of column 20 is
  // 20.5, both inside, while 9.5 and 21.5 are not. It begins at y = 5.6, so row 5 with its centre
  // at 5.5 is left out and row 6 is in.
  d.x = 10.4f, d.y = 5.6f, d.w = 10.2f, d.h = 30;  // columns 10..20, rows 6.. cut at 20
  canvas.Draw(white, d);
  auto lit = [&](int x, int y) { return px[(static_cast<std::size_t>(y) * 32 + x) * 4] > 0; };
  EXPECT_FALSE(lit(9, 10));
  EXPECT_TRUE(lit(10, 10));
  EXPECT_TRUE(lit(20, 10));
  EXPECT_FALSE(lit(21, 10));
  EXPECT_FALSE(lit(15, 5));
  EXPECT_TRUE(lit(15, 6));
  EXPECT_TRUE(lit(15, 19));
  EXPECT_FALSE(lit(15, 20)) << "the clip holds";
}

TEST(SoftCanvasTest, SmallDrawsAverageFineDetailButLightKeepsItsThinRays) {
  // A one-texel checker laid over black at an eighth of its size: grey from
  // the smaller levels, not one of its two colours by chance.
  auto checker = Sprite::Make("Checker", 64, 64, {1, 1});
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      std::uint8_t* p = &checker->rgba[(static_cast<std::size_t>(y) * 64 + x) * 4];
      p[0] = p[1] = p[2] = (x + y) % 2 ? 255 : 0;
      p[3] = 255;
    }
  }
  std::vector<std::uint8_t> px(16 * 16 * 4, 0);
  SoftCanvas canvas;
  canvas.Attach(px.data(), 16, 16, 16 * 4);
  SoftDraw d;
  d.srcW = d.srcH = 64;
  // Each drawn pixel stands for 8 x 8 texels, half of them white, whose mean is 127.5. Picking
  // single texels would give 0 or 255, far outside the tolerance of 24.
  d.x = d.y = 4, d.w = d.h = 8;
  canvas.Draw(ImageOf(*checker), d);
  for (int y = 4; y < 12; ++y) {
    for (int x = 4; x < 12; ++x) EXPECT_NEAR(px[(static_cast<std::size_t>(y) * 16 + x) * 4], 128, 24) << x << "," << y;
  }

  // A star's one-texel ray, added at a seventh of its size on whole pixels:
  // still there, at full strength, along the middle row.
  auto ray = Sprite::Make("Ray", 49, 49, {1, 1});
  for (int x = 2; x < 47; ++x) {
    std::uint8_t* p = &ray->rgba[(static_cast<std::size_t>(24) * 49 + x) * 4];
    p[0] = p[1] = p[2] = p[3] = 255;
  }
  // The canvas is still attached to this buffer, so it is cleared in place and not replaced by a
  // new one.
  std::fill(px.begin(), px.end(), 0);
  d.srcW = d.srcH = 49;
  // Each pixel stands for 7 x 7 texels. The middle of pixel row 7 falls at (3 + 0.5) * 7 = 24.5,
  // which is texel row 24, the ray itself. Averaging the seven rows would leave about 255 / 7 =
  // 36, far below the 200 wanted. Row 5 falls on texel row 10, which is empty.
  d.x = d.y = 4, d.w = d.h = 7;
  d.blend = SoftBlend::Add;
  canvas.Draw(ImageOf(*ray), d);
  EXPECT_GT(px[(7 * 16 + 7) * 4], 200) << "the middle of the ray";
  EXPECT_GT(px[(7 * 16 + 5) * 4], 200) << "along it";
  EXPECT_EQ(px[(5 * 16 + 7) * 4], 0) << "nothing above it";
}

// ---------------------------------------------------------------- text

class TextDrawTest : public OffscreenDrawTest {
 protected:
  // Returns a flag instead of skipping by itself, because GTEST_SKIP only leaves the function it
  // stands in. Each text test has to do its own skipping.
  bool FontMissing() {
    if (target->Text().HasFont()) return false;
    std::cout << "[ skipped  ] " << target->Text().Error() << "\n";
    return true;
  }
};

TEST_F(TextDrawTest, LabelsLandInsideTheirRectByAlignment) {
  if (FontMissing()) GTEST_SKIP() << target->Text().Error();
  LoadScene([&](Scene& s) { AddCamera(s); });
  const ScreenRect rect{6, 60, 78, 40};
  // The rectangle is 78 pixels wide and its thirds are 26 each. If the count in one third equals
  // the count in the whole rectangle and on the whole screen, the label is in that third alone.
  // The wide tolerance of 60 takes in part of the soft letter edges.
  const struct {
    TextAlign align;
    ScreenRect part;  // the third of the rect that must hold the ink
  } cases[] = {{TextAlign::Left, {6, 60, 26, 40}}, {TextAlign::Center, {32, 60, 26, 40}},
               {TextAlign::Right, {58, 60, 26, 40}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.align));
    TextStyle style;
    style.pixelSize = 16;
    style.color = kRed;
    style.align = c.align;
    world->Render().drawUi = [&](DrawContext& ctx) { ctx.DrawText("88", rect, style); };
    Draw();
    EXPECT_GT(CountNear(kRed, c.part, 60), 20) << "ink in its third";
    const int all = CountNear(kRed, rect, 60);
    EXPECT_EQ(CountNear(kRed, c.part, 60), all) << "and nowhere else in the rect";
    EXPECT_EQ(CountNear(kRed, {0, 0, kW, kH}, 60), all) << "nothing outside the rect";
  }
}

TEST_F(TextDrawTest, OutlinedLabelsGrowByTheOutlineAndFadeWithoutNewEntries) {
  if (FontMissing()) GTEST_SKIP() << target->Text().Error();
  TextCache& cache = target->Text();
  TextStyle plain;
  plain.pixelSize = 24;
  TextStyle outlined = plain;
  outlined.outline = 3;
  const Vec2 a = cache.Measure("42", plain), b = cache.Measure("42", outlined);
  // An outline of 3 adds 3 pixels on each of the two opposite sides, so 6 to the width and 6 to
  // the height.
  EXPECT_EQ(b.x, a.x + 6);
  EXPECT_EQ(b.y, a.y + 6);
  LoadScene([&](Scene& s) { AddCamera(s); });
  outlined.outlineColor = {0, 0, 1, 1};
  world->Render().drawUi = [&](DrawContext& ctx) { ctx.DrawText("42", {0, 0, kW, kH}, outlined); };
  Draw();
  EXPECT_GT(CountNear(kBlue, {0, 0, kW, kH}, 60), 10) << "the outline is drawn";
  PrepareAhead();  // the digits of its glyph sets, made in the frames after
  const std::uint64_t before = cache.Rasterisations();
  for (float alpha : {0.9f, 0.5f, 0.1f}) {
    // The UI hook captured the style by reference, so changing the alpha here is enough for the
    // next frame. The counter may not move, as alpha is applied when the label is drawn and is no
    // part of what was rasterised.
    outlined.color.a = alpha;
    Draw();
  }
  EXPECT_EQ(cache.Rasterisations(), before) << "a fade reuses the label";
}

TEST_F(TextDrawTest, TheCacheRasterisesEachLabelOnceAndEvictsTheLeastRecentlyUsed) {
  if (FontMissing()) GTEST_SKIP() << target->Text().Error();
  // A cache of its own with room for two labels, apart from the target's, so that its counter
  // starts at zero and a third label forces one out.
  TextCache cache(target->Context().Renderer(), target->Text().FontPath(), 2);
  TextStyle style;
  style.pixelSize = 20;
  const TextImage first = cache.Get("120", style);
  ASSERT_NE(first.texture, nullptr);
  EXPECT_EQ(cache.Rasterisations(), 1u);

  struct Variant {
    const char* name;
    const char* text;
    TextStyle style;
    bool same;
  };
  TextStyle faded = style, fractional = style, recoloured = style, bigger = style, outlined = style;
  faded.color.a = 0.3f;
  fractional.pixelSize = 20.3f;  // fonts come in whole pixels
  recoloured.color = kRed;
  bigger.pixelSize = 21;
  outlined.outline = 2;
  // Each variant is asked for after the plain "120" in a fresh cache with room to spare. Sharing
  // the entry shows as the same texture and one rasterisation, a separate entry as another texture
  // and two. Colour and outline are part of the label; alpha and a fraction of a pixel in size are
  // not.
  const Variant variants[] = {
      {"same text", "120", style, true},         {"alpha only", "120", faded, true},
      {"same whole size", "120", fractional, true}, {"other colour", "120", recoloured, false},
      {"other size", "120", bigger, false},       {"outline", "120", outlined, false},
      {"other text", "121", style, false},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    TextCache fresh(target->Context().Renderer(), target->Text().FontPath(), 8);
    const TextImage base = fresh.Get("120", style);
    const TextImage got = fresh.Get(v.text, v.style);
    EXPECT_EQ(got.texture == base.texture, v.same);
    EXPECT_EQ(fresh.Rasterisations(), v.same ? 1u : 2u);
  }

  // The cache now holds "120" and "B". Asking for "120" again leaves "B" as the older one, so "C"
  // pushes "B" out. The next "120" costs nothing, and the next "B" has to be rasterised anew,
  // which raises the counter by one.
  cache.Get("B", style);
  EXPECT_EQ(cache.Get("120", style).texture, first.texture) << "touched: now the most recent";
  cache.Get("C", style);  // full: evicts B, the least recently used
  EXPECT_EQ(cache.Size(), 2u);
  const std::uint64_t before = cache.Rasterisations();
  EXPECT_EQ(cache.Get("120", style).texture, first.texture);
  EXPECT_EQ(cache.Rasterisations(), before) << "the recent label survived";
  cache.Get("B", style);
  EXPECT_EQ(cache.Rasterisations(), before + 1) << "the old one went";

  EXPECT_EQ(cache.Get("", style).texture, nullptr);
  EXPECT_EQ(cache.Rasterisations(), before + 1) << "nothing to draw, nothing rasterised";
}

// Where a frame's red or blue ink is: its box, amount and middle.
struct InkShape {
  // The smallest values start above any frame coordinate and the largest below zero, so the first
  // ink pixel sets all four. With no ink, count stays 0 and the box stays inside out.
  int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1, count = 0;
  double cx = 0, cy = 0;
};

InkShape ShapeOf(const Texture2D& t) {
  InkShape ink;
  for (int y = 0; y < t.Height(); ++y) {
    for (int x = 0; x < t.Width(); ++x) {
      const std::uint8_t* p = &t.Pixels()[(static_cast<std::size_t>(y) * t.Width() + x) * 4];
      // The background has 16 red and 48 blue, well under 120, so only pixels mostly covered by
      // the red fill or the blue outline count. Rows run from the top down here, unlike in At.
      if (p[0] <= 120 && p[2] <= 120) continue;
      ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
      ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
      ++ink.count;
      ink.cx += x, ink.cy += y;
    }
  }
  // A frame without ink keeps its centre at 0 and is not divided by zero.
  if (ink.count) ink.cx /= ink.count, ink.cy /= ink.count;
  return ink;
}

TEST_F(TextDrawTest, TextsPutTogetherFromGlyphsLookLikeTheFontsOwnLabels) {
  if (FontMissing()) GTEST_SKIP() << target->Text().Error();
  LoadScene([&](Scene& s) { AddCamera(s); });
  // 23 and 31 are size steps themselves, so their glyphs are drawn unscaled. 22 has to use the
  // glyphs of another step and scale them, which is why it is held to the loose checks alone.
  const struct {
    float size;
    bool exact;  // a size step of its own: the glyphs are drawn 1:1
  } sizes[] = {{23, true}, {22, false}, {31, true}};
  for (const auto& size : sizes) {
    for (const char* text : {"48", "10", "7", "AV"}) {
      SCOPED_TRACE(::testing::Message() << text << " at " << size.size);
      ASSERT_EQ(TextCache::SizeStep(size.size) == size.size, size.exact);
      TextStyle style;
      style.pixelSize = size.size;
      style.outline = std::round(size.size * 0.12f);
      style.outlineColor = {0, 0, 1, 1};
      style.color = kRed;
      // The font's own label, as the cache rasterised it, where DrawText puts it.
      const TextImage image = target->Text().Get(text, style);
      ASSERT_NE(image.pixels, nullptr);
      // Clears the hook of the round before, which would otherwise draw its text into the
      // reference frame and refers to a style that no longer exists.
      world->Render().drawUi = {};
      Draw();
      // A copy of the bare background. The label is painted onto it by hand, while frame itself is
      // overwritten by the next Draw.
      Texture2D whole = frame;
      SoftCanvas canvas;
      canvas.Attach(whole.Pixels().data(), kW, kH, kW * 4);
      SoftDraw d;
      d.srcW = d.w = static_cast<float>(image.width);
      d.srcH = d.h = static_cast<float>(image.height);
      d.x = std::round(45 - d.w * 0.5f);
      // The bottom edge is rounded in y-up pixels and then turned into a top row for the canvas. A
      // label 30 pixels high has its bottom at 80 - 15 = 65 and its top row at 160 - 65 - 30 = 65.
      d.y = static_cast<float>(kH) - std::round(80 - d.h * 0.5f) - d.h;
      canvas.Draw(*image.pixels, d);
      world->Render().drawUi = [&](DrawContext& ctx) { ctx.DrawScaledText(text, {45, 80}, style); };
      Draw();
      const InkShape a = ShapeOf(whole), b = ShapeOf(frame);
      ASSERT_GT(a.count, 60);
      EXPECT_NEAR(b.minX, a.minX, 1);
      EXPECT_NEAR(b.maxX, a.maxX, 1);
      EXPECT_NEAR(b.minY, a.minY, 1);
      EXPECT_NEAR(b.maxY, a.maxY, 1);
      EXPECT_NEAR(b.count, a.count, a.count * 0.06);
      EXPECT_NEAR(b.cx, a.cx, 0.75);
      EXPECT_NEAR(b.cy, a.cy, 0.75);
      // Numbers come out pixel for pixel; a kerned pair may sit a pixel apart.
      if (!size.exact || !std::isdigit(static_cast<unsigned char>(text[0]))) continue;
      int differing = 0;
      for (std::size_t i = 0; i < frame.Pixels().size(); i += 4) {
        const std::uint8_t* p = &whole.Pixels()[i];
        const std::uint8_t* q = &frame.Pixels()[i];
        // A pixel counts as different when its three channels are off by more than 96 in sum,
        // which lets soft edges vary. Fewer than one such pixel for every 20 ink pixels is
        // accepted.
        differing += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 96 ? 1 : 0;
      }
      EXPECT_LT(differing, a.count / 20) << "the same glyphs in the same places, outlines under the fills";
    }
  }
}

TEST_F(TextDrawTest, GlyphSetsComeInSizeStepsWithTexturesOrPixels) {
  if (FontMissing()) GTEST_SKIP() << target->Text().Error();
  for (float size : {4.0f, 9.5f, 23.0f, 23.2f, 57.7f, 130.0f}) {
    const int step = TextCache::SizeStep(size);
    // The step must not be smaller than the size asked for, or glyphs would be enlarged. For 23.2
    // the steps allowed by these two checks are 24 to 26, as 23.2 * 1.1 + 1 = 26.5.
    EXPECT_GE(step, size - 0.01f) << size;
    EXPECT_LE(static_cast<float>(step), std::max(size * 1.1f + 1, 4.0f)) << "never blurred much by scaling down";
  }
  TextCache cache(target->Context().Renderer(), target->Text().FontPath(), 4);
  cache.DeferDigits(true);  // as in the first frame
  GlyphSet* set = cache.Glyphs(23.2f, 23.2f * 0.12f);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(cache.Glyphs(23.9f, 23.9f * 0.12f), set) << "one step, one set";
  EXPECT_NE(cache.Glyphs(40, 4.8f), set);
  EXPECT_TRUE(set->digitsPending) << "the first frame makes only the characters it draws";
  // Works through everything put off so far, including the digits of the set made for size 40,
  // until the cache reports that nothing is left.
  while (cache.PrepareDigits()) {
  }
  EXPECT_FALSE(set->digitsPending);
  cache.DeferDigits(false);
  EXPECT_FALSE(cache.Glyphs(31, 3)->digitsPending) << "later, a set comes with its digits";
  const std::uint64_t before = cache.Rasterisations();
  const Glyph* four = cache.GlyphOf(*set, '4');
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(cache.Rasterisations(), before) << "digits are made ahead, not in the middle of play";
  const Glyph* a = cache.GlyphOf(*set, 'A');
  EXPECT_EQ(cache.GlyphOf(*set, 'A'), a);
  EXPECT_EQ(cache.Rasterisations(), before + 1) << "other characters once per character and step";
  EXPECT_NE(four->fill, nullptr);
  EXPECT_NE(four->outline, nullptr) << "for the window's renderer: textures";
  EXPECT_TRUE(four->fillPixels.Empty());
  // A character without a glyph gives a null pointer, so a caller has to check before it uses the
  // result.
  EXPECT_EQ(cache.GlyphOf(*set, '\n'), nullptr);
  EXPECT_LT(cache.Kerning(*cache.Glyphs(60, 0), 'A', 'V'), 0) << "a pair the font kerns";

  cache.KeepPixels(true);  // as a software target's cache does
  // The set is asked for again after the switch, since the one from before was made with textures.
  // The glyph pointer is renewed with it.
  set = cache.Glyphs(23.2f, 23.2f * 0.12f);
  four = cache.GlyphOf(*set, '4');
  EXPECT_EQ(four->fill, nullptr);
  ASSERT_FALSE(four->fillPixels.Empty());
  // The outline image extends past the fill by the outline's width on both sides. The fill is as
  // high as the set's line, whatever the character, so glyphs can be lined up by their top edges.
  EXPECT_EQ(four->outlinePixels.Width(), four->fillPixels.Width() + 2 * set->outline);
  EXPECT_EQ(four->outlinePixels.Height(), four->fillPixels.Height() + 2 * set->outline);
  EXPECT_EQ(four->fillPixels.Height(), set->height);
}

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied at once, because the pointer from getenv may no longer be valid
    // after setenv.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      // A variable that was not set before is removed, not left behind empty, as the two can mean
      // different things to whoever reads it.
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object. The tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(FindFontTest, TheEnvironmentOverridesAndAMissingFontNamesThePackage) {
  std::string error;
  const std::string found = TextCache::FindFont(&error);
  // Either outcome is right, depending on the fonts of the machine: a path with no error, or no
  // path and an error that names the package to install.
  if (found.empty()) {
    EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;
  } else {
    EXPECT_TRUE(error.empty()) << error;
    ScopedEnv env("NUMFALL_FONT", found.c_str());
    EXPECT_EQ(TextCache::FindFont(&error), found);
  }
  {
    // An override that names no file is an error in itself. FindFont must not fall back to an
    // installed font, or a mistyped path would go unnoticed.
    ScopedEnv env("NUMFALL_FONT", "/nonexistent/numfall/font.ttf");
    // Emptied so that the checks below see the text of this call and nothing from the first one.
    error.clear();
    EXPECT_EQ(TextCache::FindFont(&error), "");
    EXPECT_NE(error.find("/nonexistent/numfall/font.ttf"), std::string::npos) << error;
    EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";

    // A cache without a font draws no text and says why, instead of failing.
    OffscreenTarget offscreen(ScreenSize{8, 8});
    // The target is created while the override is still in force, so it meets the same failure and
    // must report the same message.
    EXPECT_FALSE(offscreen.Text().HasFont());
    EXPECT_EQ(offscreen.Text().Error(), error);
    EXPECT_EQ(offscreen.Text().Get("1", {}).texture, nullptr);
  }
}

// ---------------------------------------------------------------- painter

int Alpha(const Sprite& s, int x, int y) { return s.rgba[(static_cast<std::size_t>(y) * s.width + x) * 4 + 3]; }
// Like Alpha, reads four bytes a pixel from rows that run from the top down, without a range
// check. Painter coordinates have small y at the top.
int Red(const Sprite& s, int x, int y) { return s.rgba[(static_cast<std::size_t>(y) * s.width + x) * 4]; }

TEST(SpritePainterTest, CirclesHaveSolidInsidesSoftEdgesAndLightFromTheTopLeft) {
  auto s = Sprite::Make("Ball", 64, 64, {1, 1});
  paint::FillCircle(*s, {32, 32}, 20, kRed);
  EXPECT_EQ(Alpha(*s, 32, 32), 255);
  EXPECT_EQ(Alpha(*s, 32, 13), 255) << "just inside the top";
  EXPECT_EQ(Alpha(*s, 32, 10), 0) << "just outside";
  // The centre of the pixel is (46.5, 45.5), or (14.5, 13.5) from the circle's centre, which is
  // 19.8 away. With a radius of 20 the edge runs through this pixel, so its alpha is neither 0 nor
  // 255.
  const int edge = Alpha(*s, 46, 45);  // its centre 19.8 px from the circle's
  EXPECT_GT(edge, 100);
  EXPECT_LT(edge, 230) << "the edge is anti-aliased";
  EXPECT_EQ(Red(*s, 46, 45), 255) << "edge pixels keep their colour on a transparent image";

  paint::Clear(*s);
  paint::ShadedCircle(*s, {32, 32}, 20, Color{0.6f, 0.2f, 0.2f, 1});
  // The probes run along the diagonal from the lit side through the middle to the far side. The
  // last one is 19.5 pixels below the centre, just within the radius, and is compared with a probe
  // nearer the middle on the same side.
  const int lit = Red(*s, 25, 25), middle = Red(*s, 32, 32), far = Red(*s, 40, 40), rim = Red(*s, 32, 51);
  EXPECT_GT(lit, middle) << "the highlight sits top left";
  EXPECT_GT(middle, far);
  EXPECT_LT(rim, Red(*s, 32, 44)) << "the rim is darker";
}

TEST(SpritePainterTest, PolygonsFillTheirInsideInEitherWindingAndStarsKeepTheirNotches) {
  // The tip is at the top and the outline turns inward at (32, 44). Pixel (32, 52) lies below that
  // point, between the two wings, and must stay clear, while (50, 52) lies within the right wing.
  const std::vector<Vec2> arrow = {{32, 4}, {56, 56}, {32, 44}, {8, 56}};  // concave at the bottom
  std::vector<Vec2> reversed(arrow.rbegin(), arrow.rend());
  auto a = Sprite::Make("A", 64, 64, {1, 1});
  auto b = Sprite::Make("B", 64, 64, {1, 1});
  paint::FillPolygon(*a, arrow, kGreen);
  paint::FillPolygon(*b, reversed, kGreen);
  EXPECT_EQ(a->rgba, b->rgba);
  EXPECT_EQ(Alpha(*a, 32, 30), 255);
  EXPECT_EQ(Alpha(*a, 32, 52), 0) << "the notch of a concave outline stays empty";
  EXPECT_EQ(Alpha(*a, 50, 52), 255);

  auto star = Sprite::Make("Star", 64, 64, {1, 1});
  // The outer radius is 28, the inner one 10, with five tips starting straight up. Opposite the
  // first tip lies a notch, where the star ends 10 pixels below its centre, so (32, 56) is empty.
  paint::FillStar(*star, {32, 32}, 28, 10, 5, 0, kBlue);
  EXPECT_EQ(Alpha(*star, 32, 32), 255);
  EXPECT_EQ(Alpha(*star, 32, 10), 255) << "the first tip points up";
  EXPECT_GT(Alpha(*star, 32, 5), 0);
  EXPECT_EQ(Alpha(*star, 32, 56), 0) << "between the two lower tips";

  auto capsule = Sprite::Make("Bullet", 16, 64, {1, 1});
  // The radius of 5 adds round ends beyond both points, so the shape covers y from 5 to 59 and x
  // from 3 to 13. Rows 7 and 57 lie in the caps, and (1, 32) and (8, 2) are outside.
  paint::FillCapsule(*capsule, {8, 10}, {8, 54}, 5, kRed);
  EXPECT_EQ(Alpha(*capsule, 8, 7), 255);
  EXPECT_EQ(Alpha(*capsule, 8, 57), 255);
  EXPECT_EQ(Alpha(*capsule, 1, 32), 0);
  EXPECT_EQ(Alpha(*capsule, 8, 2), 0);

  auto ring = Sprite::Make("Ring", 64, 64, {1, 1});
  // The inside must stay clear. Measured from the centre, the probe at x = 52 is 20.5 away, on the
  // stroke, and the one at y = 6 is 25.5 away, beyond it.
  paint::StrokeRing(*ring, {32, 32}, 20, 4, kRed);
  EXPECT_EQ(Alpha(*ring, 32, 32), 0);
  EXPECT_EQ(Alpha(*ring, 52, 32), 255);
  EXPECT_EQ(Alpha(*ring, 32, 6), 0);
}

}  // namespace
}  // namespace nf
