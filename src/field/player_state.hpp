// The ship's own state, announced by PlayerController::PlayerStateChanged.
#pragma once

namespace nf {

enum class PlayerState { Prepare = 0, Living = 1, Die = 2 };

}  // namespace nf
