// Puts the UI element dragger into a scene, so that its elements tagged
// "UIDrag" can be moved with the pointer.
#pragma once

namespace nf {

class Scene;

// One object "UIElementDragger" with the component; one per scene is enough.
void AddUiDragger(Scene& scene);

}  // namespace nf
