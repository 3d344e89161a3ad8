// Runs held-back work before the first frame that draws an object.
#include "scenes/first_show.hpp"

#include "platform/scene_object.hpp"
#include "platform/world.hpp"

namespace nf {

void FirstShow::OnEnable() {
  // Still in the frame that built the scene: the first start comes before
  // the first drawing, and start-up may hide the object before then.
  if (GetWorld().time.FrameCount() == builtInFrame_) return;
  Run();
}

void FirstShow::Run() {
  if (!action_) return;
  // Moved out first: the action may show or hide objects, this one included.
  const std::function<void()> run = std::move(action_);
  action_ = nullptr;
  run();
}

void OnFirstShow(SceneObject& object, std::function<void()> action) {
  object.AddComponent<FirstShow>(std::move(action), object.GetWorld().time.FrameCount());
}

}  // namespace nf
