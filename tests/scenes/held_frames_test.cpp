// Frames drawn only where they changed since the frame before look exactly
// like frames drawn whole: the start screen with its twinkling stars, and
// real games played by the built-in player, compared pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/autoplay.hpp"
#include "game_fixture.hpp"
#include "platform/draw_context.hpp"
#include "platform/texture.hpp"

namespace nf {
namespace {

class HeldFrames : public testing::GameFixture {
 protected:
  std::unique_ptr<OffscreenTarget> held;
  Texture2D heldFrame{1, 1}, wholeFrame{1, 1};

  void SetUp() override {
    GameFixture::SetUp();
    if (HasFatalFailure()) return;
    held = std::make_unique<OffscreenTarget>(*world);
    held->HoldFrames(true);
  }
  void TearDown() override {
    GameFixture::TearDown();
    held.reset();
  }

  // Runs a frame and draws it both ways, as a window does every frame.
  // Pixels that differ between the two by more than one step in a channel.
  // A held frame that leaves stale pixels or misses a draw differs by far
  // more. One step apart is the rounding of a label composed at another
  // moment: each target keeps its own label caches, and how far the frames'
  // made-ahead work has got (it is timed) decides when a label is composed
  // anew; a busy machine showed a few such pixels in one frame of 900.
  std::size_t StepAndCompare() {
    Step(1);
    held->DrawFrame(*world);
    target->DrawFrame(*world);
    EXPECT_TRUE(held->ReadPixels(heldFrame) && target->ReadPixels(wholeFrame));
    const std::vector<std::uint8_t>& a = heldFrame.Pixels();
    const std::vector<std::uint8_t>& b = wholeFrame.Pixels();
    if (a.size() != b.size()) return a.size() / 4 + 1;
    std::size_t differ = 0;
    std::size_t oneStep = 0;
    for (std::size_t i = 0; i < a.size(); i += 4) {
      int most = 0;
      for (std::size_t c = 0; c < 4; ++c) most = std::max(most, std::abs(int{a[i + c]} - int{b[i + c]}));
      differ += most > 1;
      oneStep += most == 1;
    }
    EXPECT_LT(oneStep, 200u) << "pixels one step apart";
    return differ;
  }

  // The share of the screen the held target drew again in its last frame.
  double RedrawnShare() const {
    const DrawContext& ctx = held->Context();
    if (ctx.ChangedWhole()) return 1;
    double area = 0;
    for (const SoftCanvas::Box& b : ctx.Changed()) area += static_cast<double>(b.x1 - b.x0) * (b.y1 - b.y0);
    return area / (static_cast<double>(world->screen.width) * world->screen.height);
  }
};

TEST_F(HeldFrames, TheStartScreenIsTheSameAndRedrawsLittle) {
  double most = 0;
  for (int frame = 0; frame < 180; ++frame) {
    ASSERT_EQ(StepAndCompare(), 0u) << "frame " << frame;
    if (frame > 0) most = std::max(most, RedrawnShare());
  }
  EXPECT_GT(most, 0) << "the stars twinkle: some of every frame is drawn again";
  EXPECT_LT(most, 0.25) << "a still screen draws again only around what moves";
}

TEST_F(HeldFrames, PlayUnderTheBuiltInPlayerIsTheSame) {
  Autoplay bot(*world);
  int partial = 0;
  for (int frame = 0; frame < 900; ++frame) {
    bot.Drive(input);
    ASSERT_EQ(StepAndCompare(), 0u) << "frame " << frame << ", game state "
                                    << static_cast<int>(Game().GameState());
    partial += !held->Context().ChangedWhole();
  }
  EXPECT_GT(Game().counts.gamesStarted, 0) << "the built-in player got a game going";
  EXPECT_GT(partial, 0) << "some frames were drawn in part";
}

}  // namespace
}  // namespace nf
