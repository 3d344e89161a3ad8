// The main scene (build index 0): camera, services, stock store, game
// controller with its templates, the ship and the start screen.
#pragma once

namespace nf {

class Scene;

inline constexpr const char* kMainSceneName = "Main";

void BuildMainScene(Scene& scene);

}  // namespace nf
