// The start screen's own widgets inside the menu: the title (the game's name
// with a few numbered balls), the play button and the difficulty selector.
#pragma once

namespace nf {

class Scene;
class SceneObject;
class UIManager;

// Builds them under `menu` and hands the title and the play button to `ui`.
void BuildStartScreen(Scene& scene, SceneObject& menu, UIManager& ui);

}  // namespace nf
