// DragHint: the first game teaches by showing. A drawn finger slides along a
// double arrow under "Drag to move" while a game is played, until the player
// first drags the ship; a flag in the preference store keeps it away from
// then on, through restarts and later app runs.
#pragma once
#include <string_view>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/scene_object.hpp"

namespace nf {

class DragHint : public Component {
 public:
  // 1 once the player has dragged the ship; never cleared.
  static constexpr std::string_view kDonePPK = "DRAG_HINT_DONE_KEY";

  // Set by the scene: the drawn parts, shown and hidden together, and the
  // finger among them, which slides to and fro along the arrow.
  SceneObject* art = nullptr;
  SceneObject* finger = nullptr;
  float slideReach = 1.4f;     // world units either side of the middle
  float slideSeconds = 1.8f;   // one sweep there and back

  bool Showing() const { return art && art->ActiveSelf(); }

  void OnStart() override;
  void OnFrame() override;

 private:
  bool Done() const;
  // A held press that the ship took as its own (a press on a UI element never
  // is) and that moved since the last frame.
  bool ShipDragged();
  void Show(bool shown);
  void Slide();

  Vec2 lastPointer_;
};

}  // namespace nf
