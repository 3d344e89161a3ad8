// The first game's drag lesson on the main scene's field.
#pragma once

namespace nf {

class Scene;

// Adds the hint above the ship's rows, hidden until a game is played.
void AddDragHint(Scene& scene);

}  // namespace nf
