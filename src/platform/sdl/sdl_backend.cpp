// The windowed backend: display check, window and renderer, the letterboxed
// play field, the event pump, frame timing and the window's frame target.
#include "platform/sdl/sdl_backend.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/renderer_choice.hpp"
#include "platform/sdl/sdl_audio_output.hpp"
#include "platform/sdl/window_target.hpp"

namespace nf {
namespace {

constexpr const char* kNoDisplay = "no display found: run with --headless to play without a window";
constexpr int kFieldAspectWidth = 9;
constexpr int kFieldAspectHeight = 16;
constexpr int kMinWindowWidth = 135;
constexpr int kMinWindowHeight = 240;
// Room left for the title bar and the task bar when the screen is short.
constexpr float kScreenFill = 0.9f;

enum class KeyAction : std::uint8_t { Fire, Backspace, Enter, Pause, Back };

struct KeyBinding {
  SDL_Keycode key;
  KeyAction action;
  unsigned fireBit;   // which "Fire" key, so holding both and releasing one keeps firing
  bool repeats;       // held-key repeats count again (deleting a run of letters)
};

constexpr KeyBinding kKeys[] = {
    {SDLK_SPACE, KeyAction::Fire, 1u, false},
    {SDLK_LCTRL, KeyAction::Fire, 2u, false},
    {SDLK_BACKSPACE, KeyAction::Backspace, 0u, true},
    {SDLK_RETURN, KeyAction::Enter, 0u, false},
    {SDLK_KP_ENTER, KeyAction::Enter, 0u, false},
    {SDLK_p, KeyAction::Pause, 0u, false},
    {SDLK_ESCAPE, KeyAction::Back, 0u, false},
    {SDLK_AC_BACK, KeyAction::Back, 0u, false},  // a phone's back button
};

std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// Only Linux desktops name their display in the environment.
[[maybe_unused]] bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// SDL falls back to its offscreen driver when no display answers, and would
// then run a game nobody can see.
bool DriverChosenByUser() {
  const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return driver != nullptr && driver[0] != '\0';
}

bool DisplayReachable() {
#if defined(__linux__) && !defined(__ANDROID__)
  if (!DriverChosenByUser() && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) return false;
#endif
  return true;
}

bool InvisibleDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || DriverChosenByUser()) return false;
  return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// The default window, shrunk to fit a short screen at the same shape.
SDL_Point DefaultWindowSize() {
  SDL_Rect usable;
  SDL_Point size{SdlBackend::kDefaultWidth, SdlBackend::kDefaultHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return size;
  const float fit = std::min(kScreenFill * usable.h / size.y, kScreenFill * usable.w / size.x);
  if (fit >= 1.0f) return size;
  size.x = std::max(kMinWindowWidth, static_cast<int>(size.x * fit));
  size.y = std::max(kMinWindowHeight, static_cast<int>(size.y * fit));
  return size;
}

}  // namespace

SDL_Rect FitPlayField(int outputWidth, int outputHeight) {
  const int width = std::max(outputWidth, 1), height = std::max(outputHeight, 1);
  SDL_Rect field{0, 0, width, height};
  if (width * kFieldAspectHeight > height * kFieldAspectWidth) {
    field.w = (height * kFieldAspectWidth + kFieldAspectHeight / 2) / kFieldAspectHeight;
  } else {
    field.h = (width * kFieldAspectHeight + kFieldAspectWidth / 2) / kFieldAspectWidth;
  }
  field.w = std::clamp(field.w, 1, width);
  field.h = std::clamp(field.h, 1, height);
  field.x = (width - field.w) / 2;
  field.y = (height - field.h) / 2;
  return field;
}

SdlBackend::SdlBackend(World& world, const SdlWindowSettings& settings) : world_(world), settings_(settings) {
  typed_.reserve(64);
}

std::unique_ptr<SdlBackend> SdlBackend::Open(World& world, std::string* error, const SdlWindowSettings& settings) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  if (!DisplayReachable()) {
    *error = kNoDisplay;
    return nullptr;
  }
  // One finger is one pointer: no mouse events made from touches, nor back.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  std::unique_ptr<SdlBackend> backend(new SdlBackend(world, settings));
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = OneLine(std::string("could not open a window: ") + SDL_GetError());
    return nullptr;
  }
  backend->videoStarted_ = true;
  if (InvisibleDriver()) {
    *error = kNoDisplay;
    return nullptr;
  }
  if (!backend->CreateWindowAndRenderer(error)) return nullptr;
  backend->OpenAudio();
  backend->UpdateLayout();
  world.SetFrameTarget(backend->target_.get());
  world.SetAudio(backend->audio_.get());
  return backend;
}

bool SdlBackend::CreateWindowAndRenderer(std::string* error) {
  const SDL_Point size = DefaultWindowSize();
  window_ = SDL_CreateWindow("Numfall", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    *error = OneLine(std::string("could not open a window: ") + SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
  const WindowRenderer made = CreateWindowRenderer(window_, settings_.vsync);
  renderer_ = made.renderer;
  if (renderer_ == nullptr) {
    *error = OneLine(std::string("could not draw in the window: ") + SDL_GetError());
    return false;
  }
  SDL_RendererInfo info{};
  vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  target_ = WindowTarget::For(world_, renderer_, made.path);
  return true;
}

void SdlBackend::OpenAudio() {
  std::string why;
  std::unique_ptr<SdlAudioOutput> device = SdlAudioOutput::Open(&why);
  hasSound_ = device != nullptr;
  if (hasSound_) {
    audio_ = std::move(device);
    return;
  }
  std::fprintf(stderr, "numfall: %s\n", why.c_str());
  audio_ = std::make_unique<SilentAudioOutput>();
}

SdlBackend::~SdlBackend() {
  // The world outlives the backend; leave it nothing that points in here.
  if (world_.GetFrameTarget() == target_.get()) world_.SetFrameTarget(nullptr);
  if (audio_ && &world_.Audio() == audio_.get()) world_.SetAudio(nullptr);
  target_.reset();  // its textures belong to the renderer
  audio_.reset();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

FrameTarget& SdlBackend::Target() { return *target_; }

void SdlBackend::UpdateLayout() {
  SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
  if (SDL_GetRendererOutputSize(renderer_, &outputWidth_, &outputHeight_) != 0) {
    outputWidth_ = windowWidth_;
    outputHeight_ = windowHeight_;
  }
  field_ = FitPlayField(outputWidth_, outputHeight_);
  world_.screen = {field_.w, field_.h};
  target_->SetPlayField(field_, outputHeight_);
}

Vec2 SdlBackend::WindowToScreen(float x, float y) const {
  // Window points and output pixels differ on high-density screens.
  const float outX = x * static_cast<float>(outputWidth_) / static_cast<float>(std::max(windowWidth_, 1));
  const float outY = y * static_cast<float>(outputHeight_) / static_cast<float>(std::max(windowHeight_, 1));
  return {outX - static_cast<float>(field_.x), static_cast<float>(field_.y + field_.h) - outY};
}

void SdlBackend::BeginPoll() {
  typed_.clear();
  backspace_ = false;
  enter_ = false;
  pointerChanged_ = false;
  fireChanged_ = false;
  pause_ = back_ = focusLost_ = false;
}

bool SdlBackend::PollInput(World&, InputSample& out) {
  BeginPoll();
  if (hasDeferred_) {
    hasDeferred_ = false;
    HandleEvent(deferred_);  // nothing has changed yet this frame, so it applies
  }
  SDL_Event event;
  while (!quit_ && SDL_PollEvent(&event)) {
    if (HandleEvent(event)) continue;
    // Later events wait too, so that they keep their order.
    deferred_ = event;
    hasDeferred_ = true;
    break;
  }
  out = InputSample{};
  out.pointerPressed = mouseHeld_ || fingerHeld_;
  out.pointerPosition = pointer_;
  out.firePressed = fireKeys_ != 0;
  out.typedText = typed_;
  out.backspace = backspace_;
  out.enter = enter_;
  out.pause = pause_;
  out.back = back_;
  out.focusLost = focusLost_;
  return !quit_;
}

bool SdlBackend::SetPointer(bool mouse, bool finger) {
  const bool changes = (mouse || finger) != (mouseHeld_ || fingerHeld_);
  if (changes && pointerChanged_) return false;
  pointerChanged_ = pointerChanged_ || changes;
  mouseHeld_ = mouse;
  fingerHeld_ = finger;
  return true;
}

bool SdlBackend::SetFire(unsigned keys) {
  const bool changes = (keys != 0) != (fireKeys_ != 0);
  if (changes && fireChanged_) return false;
  fireChanged_ = fireChanged_ || changes;
  fireKeys_ = keys;
  return true;
}

bool SdlBackend::HandleEvent(const SDL_Event& event) {
  // Mouse positions name a pixel; its centre is half a pixel in.
  constexpr float kPixelCentre = 0.5f;
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      return true;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      return true;
    // A phone sends these before it stops drawing the app.
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      focusLost_ = true;
      return true;
    case SDL_MOUSEMOTION:
      if (event.motion.which != SDL_TOUCH_MOUSEID && !fingerHeld_) {
        pointer_ = WindowToScreen(event.motion.x + kPixelCentre, event.motion.y + kPixelCentre);
      }
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID) return true;
      if (!SetPointer(event.type == SDL_MOUSEBUTTONDOWN, fingerHeld_)) return false;
      if (!fingerHeld_) pointer_ = WindowToScreen(event.button.x + kPixelCentre, event.button.y + kPixelCentre);
      return true;
    }
    case SDL_FINGERDOWN:
      if (fingerHeld_) return true;  // later fingers do not steer
      if (!SetPointer(mouseHeld_, true)) return false;
      finger_ = event.tfinger.fingerId;
      pointer_ = WindowToScreen(event.tfinger.x * windowWidth_, event.tfinger.y * windowHeight_);
      return true;
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (!fingerHeld_ || event.tfinger.fingerId != finger_) return true;
      if (event.type == SDL_FINGERUP && !SetPointer(mouseHeld_, false)) return false;
      pointer_ = WindowToScreen(event.tfinger.x * windowWidth_, event.tfinger.y * windowHeight_);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      for (const KeyBinding& binding : kKeys) {
        if (binding.key != event.key.keysym.sym || binding.action != KeyAction::Fire) continue;
        const unsigned keys = event.type == SDL_KEYDOWN ? (fireKeys_ | binding.fireBit) : (fireKeys_ & ~binding.fireBit);
        return SetFire(keys);
      }
      if (event.type == SDL_KEYDOWN) HandleKey(event.key);
      return true;
    case SDL_TEXTINPUT:
      typed_ += event.text.text;
      return true;
    case SDL_RENDER_DEVICE_RESET:
      target_->DropUploads();
      return true;
    default:
      return true;
  }
}

void SdlBackend::HandleKey(const SDL_KeyboardEvent& event) {
  for (const KeyBinding& binding : kKeys) {
    if (binding.key != event.keysym.sym || (event.repeat != 0 && !binding.repeats)) continue;
    backspace_ = backspace_ || binding.action == KeyAction::Backspace;
    enter_ = enter_ || binding.action == KeyAction::Enter;
    pause_ = pause_ || binding.action == KeyAction::Pause;
    back_ = back_ || binding.action == KeyAction::Back;
  }
}

void SdlBackend::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      UpdateLayout();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      target_->Invalidate();
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      minimized_ = true;
      focusLost_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      minimized_ = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Releases that happen elsewhere never reach us; a stuck press would keep firing.
      mouseHeld_ = fingerHeld_ = false;
      fireKeys_ = 0;
      focusLost_ = true;
      break;
    case SDL_WINDOWEVENT_CLOSE:
      quit_ = true;
      break;
    default:
      break;
  }
}

float SdlBackend::FrameDelta() {
  const std::uint64_t now = SDL_GetPerformanceCounter();
  if (firstDelta_) {
    // The time spent opening and loading is not a frame.
    firstDelta_ = false;
    lastCounter_ = now;
    return 1.0f / static_cast<float>(std::max(1, world_.time.TargetFrameRate()));
  }
  const double seconds = static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
  lastCounter_ = now;
  return std::min(static_cast<float>(seconds), kMaxDelta);
}

const char* SdlBackend::DrawPath() const { return target_->PathName(); }

void SdlBackend::EndFrame(World& world) {
  target_->Present();
  // Paced even where the renderer says it waits for the display: a hidden
  // window, and a virtual display (Xvfb), present without waiting and would
  // spin. Behind a real vsync the frame is already due, and nothing sleeps.
  if (settings_.vsync || minimized_) LimitFrameRate(world.time.TargetFrameRate());
}

void SdlBackend::LimitFrameRate(int targetFps) {
  if (targetFps <= 0) return;
  const std::uint64_t frequency = SDL_GetPerformanceFrequency();
  const std::uint64_t period = frequency / static_cast<std::uint64_t>(targetFps);
  const std::uint64_t now = SDL_GetPerformanceCounter();
  // Deadlines advance by whole periods, so the millisecond sleeps average out;
  // after a long stall the schedule restarts instead of rushing to catch up.
  if (nextFrameDue_ == 0 || now >= nextFrameDue_ + period) {
    nextFrameDue_ = now;
  } else if (now < nextFrameDue_) {
    SDL_Delay(static_cast<Uint32>((nextFrameDue_ - now) * 1000 / frequency));
  }
  nextFrameDue_ += period;
}

}  // namespace nf
