// The leaderboard panel's layout in the main scene: the card with its
// connecting line, name entry, board rows and no-connection view.
#pragma once

namespace nf {

class LeaderboardPanel;
class Scene;
class SceneObject;

// Builds the panel under `parent` (a UI root covering the screen, or any UI
// object: the panel fills it and catches every tap while open), inactive, and
// returns its LeaderboardPanel. Also makes the scene's LeaderboardAccount on
// a root object of its own; the first one of the run survives scene loads
// and a later copy removes itself. Buttons: "LeaderboardCloseButton",
// "LeaderboardSubmitButton", "LeaderboardRetryButton".
LeaderboardPanel& BuildLeaderboardPanel(Scene& scene, SceneObject& parent);

}  // namespace nf
