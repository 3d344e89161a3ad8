// SaveNotice: the one line that tells the player progress is not being saved,
// shown over every screen while the store's writes fail.
#pragma once
#include "platform/component.hpp"

namespace nf {

class SceneObject;

// Lives on an object of its own under the service registry, so it outlasts
// every scene load and shows in the upgrade and ship screens too. The values
// themselves are never lost (the store keeps them pending): the line only
// says that a kill or a power cut now would lose them.
class SaveNotice : public Component {
 public:
  static constexpr const char* kText = "PROGRESS IS NOT BEING SAVED: THE DEVICE IS FULL OR FAILING";

  // Built with the notice, hidden.
  SceneObject* strip = nullptr;

  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace nf
