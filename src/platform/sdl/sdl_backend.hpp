// The windowed backend: an SDL window and renderer showing a 9:16 play field,
// mouse, touch and keyboard input, measured frame time, pacing and sound.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio_output.hpp"
#include "platform/backend.hpp"
#include "platform/input.hpp"
#include "platform/math.hpp"
#include "platform/world.hpp"

namespace nf {

// Where the largest 9:16 play field sits, centred, in an output of the given
// size in pixels (origin top left, like SDL's). Never smaller than 1 x 1.
SDL_Rect FitPlayField(int outputWidth, int outputHeight);

struct SdlWindowSettings {
  // Off: presenting waits for nothing and frames run back to back, so that a
  // frame's own cost can be measured in a window.
  bool vsync = true;
};

class WindowTarget;

class SdlBackend : public Backend {
 public:
  static constexpr int kDefaultWidth = 540;
  static constexpr int kDefaultHeight = 960;
  static constexpr float kMaxDelta = 0.1f;

  // Opens the window, the renderer and the sound device, sets world.screen to
  // the play field and attaches its frame target and sound output to the world.
  // With no display returns nullptr and one line in `error`.
  // Destroy the backend before the world.
  static std::unique_ptr<SdlBackend> Open(World& world, std::string* error, const SdlWindowSettings& settings = {});

  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // Drains SDL's queue: false once the player closed the window.
  bool PollInput(World& world, InputSample& out) override;
  // The time since the previous call, at most kMaxDelta.
  float FrameDelta() override;
  FrameTarget& Target() override;
  AudioOutput& Audio() override { return *audio_; }
  // Presents the drawn frame, then sleeps to the frame-rate target (with
  // vsync on).
  void EndFrame(World& world) override;

  SDL_Window* Window() const { return window_; }
  SDL_Renderer* Renderer() const { return renderer_; }
  // The play field in the renderer's output, origin top left.
  SDL_Rect PlayField() const { return field_; }
  bool Vsync() const { return vsync_; }
  bool HasSound() const { return hasSound_; }
  // How frames reach the window: "canvas" or "geometry".
  const char* DrawPath() const;

 private:
  SdlBackend(World& world, const SdlWindowSettings& settings);
  bool CreateWindowAndRenderer(std::string* error);
  void OpenAudio();
  void UpdateLayout();
  void BeginPoll();
  // False when the event must wait for the next frame (see PollInput).
  bool HandleEvent(const SDL_Event& event);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void HandleKey(const SDL_KeyboardEvent& event);
  bool SetPointer(bool mouse, bool finger);
  bool SetFire(unsigned keys);
  Vec2 WindowToScreen(float x, float y) const;
  void LimitFrameRate(int targetFps);

  World& world_;
  SdlWindowSettings settings_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<WindowTarget> target_;
  std::unique_ptr<AudioOutput> audio_;
  bool videoStarted_ = false;
  bool vsync_ = false;
  bool hasSound_ = false;
  bool minimized_ = false;
  SDL_Rect field_{0, 0, kDefaultWidth, kDefaultHeight};
  int windowWidth_ = kDefaultWidth, windowHeight_ = kDefaultHeight;
  int outputWidth_ = kDefaultWidth, outputHeight_ = kDefaultHeight;

  // Raw device state. A press and a release in one frame would cancel out,
  // so a second change of the pointer or of "Fire" waits for the next frame.
  bool mouseHeld_ = false;
  bool fingerHeld_ = false;
  SDL_FingerID finger_ = 0;
  unsigned fireKeys_ = 0;  // one bit per "Fire" key
  bool pointerChanged_ = false;
  bool fireChanged_ = false;
  SDL_Event deferred_{};
  bool hasDeferred_ = false;
  Vec2 pointer_;
  std::string typed_;  // this frame's text; the sample's view points into it
  bool backspace_ = false;
  bool enter_ = false;
  bool pause_ = false;
  bool back_ = false;
  bool focusLost_ = false;
  bool quit_ = false;

  std::uint64_t lastCounter_ = 0;
  std::uint64_t nextFrameDue_ = 0;
  bool firstDelta_ = true;
};

}  // namespace nf
