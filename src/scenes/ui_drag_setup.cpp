// The dragger's object.
#include "scenes/ui_drag_setup.hpp"

#include "platform/scene.hpp"
#include "ui/ui_element_dragger.hpp"

namespace nf {

void AddUiDragger(Scene& scene) { scene.CreateObject("UIElementDragger").AddComponent<UIElementDragger>(); }

}  // namespace nf
