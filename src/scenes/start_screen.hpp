// The start screen's widgets: the play button and the difficulty selector.
#pragma once

namespace nf {

class Scene;

// Shown while the game prepares; play hides it.
void BuildStartScreen(Scene& scene);

}  // namespace nf
