// The engine instance: time, random, input, the loaded scenes, the
// sequencer and the subsystems; RunFrame is one whole frame, in fixed order.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.hpp"
#include "platform/random.hpp"
#include "platform/scene.hpp"
#include "platform/sequencer.hpp"
#include "platform/time.hpp"

namespace nf {

class AudioOutput;
class Camera;
class PhysicsWorld;
class PreferenceStore;
class RenderSystem;
class Texture2D;
class UiSystem;
class PauseHold;

struct ScreenSize {
  int width = 540;
  int height = 960;
};

// Where frames are drawn: a window, or an offscreen buffer.
class FrameTarget {
 public:
  virtual ~FrameTarget() = default;
  virtual void DrawFrame(World& world) = 0;
  // The last drawn frame as RGBA pixels, top row first.
  virtual bool ReadPixels(Texture2D& out) = 0;
  // A window draws every frame; an offscreen target only when asked.
  virtual bool DrawsEveryFrame() const = 0;
  // A scene was loaded: a time to let go of what the old one drew.
  virtual void SceneLoaded() {}
};

using SceneBuilder = std::function<void(Scene&)>;

class World {
 public:
  explicit World(std::uint32_t seed = 1);
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  Time time;
  Random random;
  Input input;
  Sequencer sequencer;
  ScreenSize screen;

  PhysicsWorld& Physics() { return *physics_; }
  RenderSystem& Render() { return *render_; }
  UiSystem& Ui() { return *ui_; }
  AudioOutput& Audio() { return *audio_; }
  void SetAudio(AudioOutput* audio);
  // The player's sound switch. The output is silent while it is on, and
  // also while the world is paused, without the switch changing.
  void SetSoundMuted(bool muted);
  bool SoundMuted() const { return soundMuted_; }
  PreferenceStore& Prefs();
  bool HasPrefs() const { return prefs_ != nullptr; }
  void SetPrefs(PreferenceStore* prefs) { prefs_ = prefs; }
  void SetFrameTarget(FrameTarget* target) { frameTarget_ = target; }
  FrameTarget* GetFrameTarget() const { return frameTarget_; }

  // Pausing. The world is paused while any PauseHold is held. A hold taken
  // or let go in the UI step (a tap) counts from that frame on, any other
  // from the next frame, so no frame is ever half played. A paused frame still reads input, runs the UI event
  // system and draws, but the game stands still: no physics, no particles,
  // the game's clock (Time::Now) stops, and components get no starts, frame
  // calls, sequence steps or delayed calls, except those of objects marked
  // SceneObject::SetRunsWhilePaused (a pause panel, an ad card), which run
  // on Time::UnpausedNow. Everything else resumes exactly where it stood.
  bool Paused() const { return time.Paused(); }
  bool PauseHeld() const { return pauseHolds_ > 0; }

  // One frame: input, UI, physics, starts, frame calls, sequences and delayed
  // calls, drawing, end-of-frame sequences and a pending scene load.
  void RunFrame(const InputSample& sample, float delta);
  // The frame's end, for the loop once the frame is shown: returns when the
  // frame's writes are stored, their commit having run while it was shown.
  // The next RunFrame waits for them as well.
  void FinishFrame();

  // Scenes by name and build index.
  void RegisterScene(std::string name, int buildIndex, SceneBuilder builder);
  // Loads at the end of the current frame, replacing the loaded scenes.
  void LoadScene(std::string_view name);
  void LoadScene(int buildIndex);
  // Loads at once; for start-up, before the first frame.
  void LoadSceneNow(std::string_view name);
  Scene& ActiveScene() { return *active_; }
  bool HasActiveScene() const { return active_ != nullptr; }
  const std::string& ActiveSceneName() const;
  // Scenes built so far, the first one included.
  std::uint64_t SceneLoads() const { return sceneLoads_; }
  void DontDestroyOnLoad(SceneObject& object);
  Scene& PersistentScene() { return *persistent_; }

  // The active components of one type in the loaded scenes, in creation order.
  template <typename T>
  void FindAll(std::vector<T*>& out) const {
    for (Component* c : components_) {
      if (!c->live_) continue;
      if (auto* found = dynamic_cast<T*>(c)) out.push_back(found);
    }
  }
  template <typename T>
  std::vector<T*> FindAll() const {
    std::vector<T*> out;
    FindAll(out);
    return out;
  }
  template <typename T>
  T* FindFirst() const {
    for (Component* c : components_) {
      if (!c->live_) continue;
      if (auto* found = dynamic_cast<T*>(c)) return found;
    }
    return nullptr;
  }

  Camera* MainCamera() const { return mainCamera_; }
  void SetMainCamera(Camera* camera) { mainCamera_ = camera; }

  // Asks for this frame to be drawn even where nobody watches (a capture).
  void RequestDraw() { drawRequested_ = true; }
  bool DrewThisFrame() const { return drewThisFrame_; }
  // The frame drawn this frame; valid in the end-of-frame pass.
  bool ReadScreen(Texture2D& out);

  std::size_t ComponentCount() const { return components_.size(); }

 private:
  friend class Component;
  friend class SceneObject;
  friend class Scene;
  friend class PauseHold;

  struct SceneEntry {
    std::string name;
    int buildIndex;
    SceneBuilder builder;
  };
  struct DelayedCall {
    Component* owner;
    std::size_t method;
    double due;
    std::uint64_t frame;
  };

  void Register(Component& component);
  void UpdateLive(Component& component);
  void DestroyComponent(Component& component);
  void Bury(std::unique_ptr<SceneObject> object) { graveyard_.push_back(std::move(object)); }
  // A component of a clone built ahead of need (Scene::Reserve), kept out of
  // the frame walk until handed out: it joins now, as if registered anew.
  void Rejoin(Component& component);
  void BeginConstruction() { ++constructing_; }
  void EndConstruction();
  void QueueStart(Component& component);

  // Paused this frame, and not one of the objects that run while paused.
  bool Halted(const Component& component) const;
  void ApplySoundMute();
  void RunStarts();
  void RunFrameCalls();
  void RunDelayedCalls();
  void AddDelayedCall(Component& owner, std::size_t method, float delay);
  void CancelDelayedCalls(Component& owner);
  void PerformPendingLoad();
  void BuildScene(const SceneEntry& entry);
  void UnloadActive();
  void Reclaim();

  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<RenderSystem> render_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<AudioOutput> silentAudio_;
  AudioOutput* audio_ = nullptr;
  PreferenceStore* prefs_ = nullptr;
  FrameTarget* frameTarget_ = nullptr;
  Camera* mainCamera_ = nullptr;

  std::vector<SceneEntry> sceneTable_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  const SceneEntry* pendingLoad_ = nullptr;

  std::vector<Component*> components_;  // creation order
  std::vector<Component*> pendingCreate_;
  std::vector<Component*> pendingStart_;
  std::vector<DelayedCall> delayedCalls_;
  std::vector<std::unique_ptr<SceneObject>> graveyard_;
  std::uint32_t nextCreationIndex_ = 0;
  std::uint64_t sceneLoads_ = 0;
  int constructing_ = 0;
  int pauseHolds_ = 0;
  bool soundMuted_ = false;
  bool mutedForPause_ = false;  // the pause state the output's mute was set for
  bool anyDestroyed_ = false;
  bool drawRequested_ = false;
  bool drewThisFrame_ = false;
};

}  // namespace nf
