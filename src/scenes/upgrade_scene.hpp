// The scene "Upgrade": the upgrade screen with the coin balance, a card for
// each upgrade line (level, upgrade button with its price) and a back button.
#pragma once

namespace nf {

class Scene;

inline constexpr const char* kUpgradeSceneName = "Upgrade";
inline constexpr int kUpgradeSceneIndex = 1;

void BuildUpgradeScene(Scene& scene);

}  // namespace nf
