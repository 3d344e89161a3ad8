// Art painted on first show: a panel that opens later, or one hidden while
// the game starts, must look in the frame that first shows it exactly as
// one painted while the scene loaded.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "drawn_world_fixture.hpp"
#include "platform/scene.hpp"
#include "platform/ui_image.hpp"
#include "scenes/screen_kit.hpp"

namespace nf {
namespace {

// Hides its target as the first frame starts, as the UI manager hides the
// game-over parts and the leaderboard.
class HideAtStart : public Component {
 public:
  SceneObject* target = nullptr;
  void OnStart() override { target->SetActive(false); }
};

// Shows its targets in the middle of a frame, as a tap or a state change does.
class ShowOnFrame : public Component {
 public:
  std::vector<SceneObject*> targets;
  int frame = 0;
  void OnFrame() override {
    if (++seen_ == frame) {
      for (SceneObject* t : targets) t->SetActive(true);
    }
  }

 private:
  int seen_ = 0;
};

constexpr int kShowFrame = 3;
// Three copies of one panel, 300 screen pixels apart, one above the other.
constexpr float kPanelY[] = {1500, 900, 300};
constexpr int kPanelTop[] = {70, 370, 670};  // screen rows a little above each panel
constexpr int kPanelRows = 280;

class FirstShowTest : public testing::DrawnWorldFixture<540, 960> {
 protected:
  SceneObject* shownFromStart = nullptr;
  SceneObject* builtHidden = nullptr;
  SceneObject* hiddenAtStart = nullptr;

  void Build(Scene& scene) {
    SceneObject& screen = kit::Screen(scene, "Screen");
    HideAtStart& hider = screen.AddComponent<HideAtStart>();
    ShowOnFrame& shower = screen.AddComponent<ShowOnFrame>();
    shownFromStart = &Panel(scene, screen, "ShownFromStart", kPanelY[0]);
    builtHidden = &Panel(scene, screen, "BuiltHidden", kPanelY[1]);
    hiddenAtStart = &Panel(scene, screen, "HiddenAtStart", kPanelY[2]);
    builtHidden->SetActive(false);
    hider.target = hiddenAtStart;
    shower.targets = {builtHidden, hiddenAtStart};
    shower.frame = kShowFrame;
  }

  static SceneObject& Panel(Scene& scene, SceneObject& screen, const char* name, float y) {
    SceneObject& panel = kit::Card(scene, screen, name, {{0.5f, 0}, {900, 520}, {0, y}});
    kit::Button(scene, panel, "Button", "", {{0.5f, 0.5f}, {600, 180}, {0, 40}}, kit::kBuyColor);
    return panel;
  }

  static UIImage& Face(SceneObject& panel) { return *panel.GetComponent<UIImage>(); }

  std::vector<std::uint8_t> Rows(int top) const {
    const auto& px = frame.Pixels();
    const std::size_t row = static_cast<std::size_t>(kW) * 4;
    return {px.begin() + static_cast<std::ptrdiff_t>(top * row),
            px.begin() + static_cast<std::ptrdiff_t>((top + kPanelRows) * row)};
  }
};

TEST_F(FirstShowTest, APanelShownLaterLooksInItsFirstFrameAsOnePaintedAtStart) {
  LoadScene([this](Scene& s) { Build(s); });
  Step(kShowFrame - 1);
  world->RequestDraw();
  Step();
  ASSERT_TRUE(target->ReadPixels(frame));
  const std::vector<std::uint8_t> reference = Rows(kPanelTop[0]);
  // Something is drawn there: the comparison below is not of two empty strips.
  ASSERT_NE(reference, std::vector<std::uint8_t>(reference.size(), reference[0]));
  EXPECT_TRUE(Rows(kPanelTop[1]) == reference) << "a panel built hidden and shown mid-frame";
  EXPECT_TRUE(Rows(kPanelTop[2]) == reference) << "a panel hidden at start-up and shown mid-frame";
}

TEST_F(FirstShowTest, StartUpPaintsOnlyWhatTheFirstFrameShows) {
  LoadScene([this](Scene& s) { Build(s); });
  Step();
  EXPECT_NE(Face(*shownFromStart).sprite, nullptr);
  EXPECT_EQ(Face(*builtHidden).sprite, nullptr);
  EXPECT_EQ(Face(*hiddenAtStart).sprite, nullptr);
  Step(kShowFrame - 1);
  EXPECT_NE(Face(*builtHidden).sprite, nullptr);
  EXPECT_NE(Face(*hiddenAtStart).sprite, nullptr);
}

}  // namespace
}  // namespace nf
