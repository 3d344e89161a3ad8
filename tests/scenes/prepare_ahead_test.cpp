// What is made ahead for play (ball number sizes, the sprites' drawn forms,
// the glyph sets' digits) is made in slices after the first frame: the frames
// of play must look the same as when all of it was made before the first
// frame, and as when nothing was made ahead and each piece was made as it was
// first drawn.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "field/ball_controller.hpp"
#include "game_fixture.hpp"
#include "platform/render_system.hpp"
#include "platform/text_cache.hpp"
#include "platform/texture.hpp"

namespace nf {
namespace {

// Long enough for balls with numbers, bullets and coins to be on screen.
constexpr int kPlayFrames = 400;

struct MakingCase {
  const char* name;
  bool everyFrameDrawn;  // as a window draws, or only the last, as a headless screenshot
};

class PrepareAheadTest : public testing::GameFixture {
 protected:
  std::vector<std::string> spareFolders;

  void TearDown() override {
    GameFixture::TearDown();
    std::error_code ec;
    for (const std::string& f : spareFolders) std::filesystem::remove_all(f, ec);
  }

  // A first start of the app in a folder of its own, so that no run sees what
  // an earlier one stored.
  void FreshApp() {
    world.reset();
    testing::ResetGameStatics();
    world = std::make_unique<World>(7);
    spareFolders.push_back(folder);
    std::string pattern = ::testing::TempDir() + "/prepare-ahead-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    ReopenPrefs();
    BootWorld();
  }

  void DrawnStep() {
    world->RequestDraw();
    Step();
  }

  // The frame a player sees after the first frame and kPlayFrames of play.
  // `madeFirst`: all that is made ahead is made before the first frame.
  Texture2D PlayedFrame(bool madeFirst, bool everyFrameDrawn) {
    FreshApp();
    if (madeFirst) {
      while (world->Render().PrepareAhead(target->Context())) {
      }
    }
    everyFrameDrawn ? DrawnStep() : Step();
    StartPlaying();
    for (int i = 0; i < kPlayFrames; ++i) everyFrameDrawn ? DrawnStep() : Step();
    DrawnStep();
    Texture2D frame(1, 1);
    EXPECT_TRUE(target->ReadPixels(frame));
    return frame;
  }
};

// Each compared with the same frames drawn when all was made first: whether
// earlier frames were drawn moves a few pixels by one step of a channel on
// its own, whatever was made ahead.
TEST_F(PrepareAheadTest, PlayLooksTheSameAsWhenAllWasMadeBeforeTheFirstFrame) {
  if (!target->Text().HasFont()) GTEST_SKIP() << target->Text().Error();
  const MakingCase cases[] = {
      {"made in slices after the first frame, every frame drawn", true},
      {"made as each piece is first drawn, in the one frame drawn", false},
  };
  for (const MakingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Texture2D expected = PlayedFrame(true, c.everyFrameDrawn);
    ASSERT_GT(world->FindAll<BallController>().size(), 0u) << "balls with numbers on screen";
    const Texture2D frame = PlayedFrame(false, c.everyFrameDrawn);
    ASSERT_EQ(frame.Width(), expected.Width());
    ASSERT_EQ(frame.Height(), expected.Height());
    EXPECT_TRUE(frame.Pixels() == expected.Pixels()) << "pixel for pixel";
  }
}

}  // namespace
}  // namespace nf
