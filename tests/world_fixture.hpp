// A headless world for tests: builds a scene from a lambda and steps fixed
// 1/60 s frames with scripted pointer input.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/world.hpp"

namespace nf::testing {

class WorldFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  std::unique_ptr<World> world = std::make_unique<World>(7);
  InputSample input;

  // The world goes before the test's own members, which its components may use.
  void TearDown() override { world.reset(); }

  // Registers a scene under `name` and loads it as a game start would.
  Scene& LoadScene(const std::function<void(Scene&)>& build, const std::string& name = "Test") {
    world->RegisterScene(name, static_cast<int>(registered_++), build);
    world->LoadSceneNow(name);
    return world->ActiveScene();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world->RunFrame(input, kFrame);
  }

  void PressAt(float x, float y) {
    input.pointerPressed = true;
    input.pointerPosition = {x, y};
  }
  void Release() { input.pointerPressed = false; }

 private:
  std::size_t registered_ = 0;
};

}  // namespace nf::testing
