// The look of the main scene's screens, drawn by code: the button icons, the
// sunburst of the coin reward, the revive bar and the screenshot placeholder.
// Every sprite is painted once, on first use, and shared by all worlds.
#pragma once
#include <vector>

#include "platform/sprite.hpp"

namespace nf::ui_art {

// White symbols on a transparent square, for a button to carry over its face.
enum class Icon {
  Play,
  Restart,
  Settings,
  Leaderboard,
  Upgrade,
  Shop,
  Rate,
  Share,
  Gift,
  Video,
  SoundOn,
  SoundOff,
  Close,
};
SpritePtr IconSprite(Icon icon);
// The player's first ship skin, for the character button.
SpritePtr ShipIcon();

// Rays about a warm glow, alpha fading outwards; `frames` sprites that turn
// the rays through one period between them, so that showing them in turn
// spins the burst.
std::vector<SpritePtr> SunburstFrames();
// A dark rounded frame with a painted landscape: what the game-over screen
// shows where the screenshot is missing.
SpritePtr PicturePlaceholder();
// The revive countdown: a dark track, and the bright cover that empties over it.
SpritePtr BarTrack(int width, int height);
SpritePtr BarFill(int width, int height);
// A small round badge behind a stock number.
SpritePtr CountBubble();
// A thin light rim around a rectangle (the screenshot's frame), open inside.
SpritePtr FrameRim(int width, int height);

}  // namespace nf::ui_art
