// The scene "Character": the character (ship skin) selection of the services
// package, with a large preview of the chosen ship, a card per skin side by
// side and a back button.
#pragma once

namespace nf {

class Scene;

inline constexpr const char* kCharacterSceneName = "Character";
inline constexpr int kCharacterSceneIndex = 2;

void BuildCharacterScene(Scene& scene);

}  // namespace nf
