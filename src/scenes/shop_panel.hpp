// The item shop panel of the main scene: the weapon shop (ShopController)
// with the coin balance, one row per weapon with its price, and a close button.
#pragma once
#include <string_view>

namespace nf {

class Scene;
class SceneObject;
class UIButton;

// The close button's object name. The panel does not close itself: the
// main scene binds its onClick to UIManager::IteamShopCloseBtn, so that
// showing and hiding stay with the screen controller.
inline constexpr std::string_view kShopCloseButtonName = "ShopCloseButton";

// Builds the panel under `parent` (a UI root covering the screen, or any UI
// object: the panel fills it), inactive, and returns it. The panel covers
// what lies below it and catches every tap, so nothing behind it is pressed
// while it is open. Its ShopController sits on the panel object itself.
SceneObject& BuildItemShopPanel(Scene& scene, SceneObject& parent);

// The panel's close button (the object named kShopCloseButtonName).
UIButton& ShopCloseButton(SceneObject& panel);

}  // namespace nf
