// A headless world that draws into an offscreen target of W x H pixels, for
// tests that look at the pixels a frame puts on screen.
#pragma once
#include <memory>

#include "platform/headless/offscreen_target.hpp"
#include "platform/render_system.hpp"
#include "platform/texture.hpp"
#include "world_fixture.hpp"

namespace nf::testing {

template <int W, int H>
class DrawnWorldFixture : public WorldFixture {
 protected:
  static constexpr int kW = W, kH = H;
  std::unique_ptr<OffscreenTarget> target;
  Texture2D frame{1, 1};

  void SetUp() override {
    world->screen = {kW, kH};
    target = std::make_unique<OffscreenTarget>(*world);
    ASSERT_TRUE(target->Ok()) << target->Error();
    world->SetFrameTarget(target.get());
  }
  // Everything asked for ahead made ready, as the frames after the first
  // drawn one make it, a slice each.
  void PrepareAhead() {
    while (world->Render().PrepareAhead(target->Context())) {
    }
  }
  // The world goes first: its components may still reach the target.
  void TearDown() override {
    WorldFixture::TearDown();
    target.reset();
  }
};

}  // namespace nf::testing
