// The pause panel of the main scene and the HUD's pause button.
#pragma once

namespace nf {
class Scene;
class UIManager;
}  // namespace nf

namespace nf::main_ui {

// Object names that scripts and tests tap by.
namespace pause_names {
inline constexpr const char* kPause = "PauseButton";
inline constexpr const char* kPanel = "PauseUI";
inline constexpr const char* kResume = "ResumeButton";
inline constexpr const char* kSoundOn = "PauseSoundOnButton";
inline constexpr const char* kSoundOff = "PauseSoundOffButton";
inline constexpr const char* kQuit = "QuitButton";
}  // namespace pause_names

// The panel over every screen of the scene, closed, and the pause button in
// the HUD (ui.gameplayUI), so it shows while the HUD does.
void BuildPausePanel(Scene& scene, UIManager& ui);

}  // namespace nf::main_ui
