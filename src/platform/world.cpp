// The frame loop and the life cycle of components and scenes.
#include "platform/world.hpp"

#include <algorithm>
#include <cassert>

#include "platform/audio_output.hpp"
#include "platform/physics_world.hpp"
#include "platform/preference_store.hpp"
#include "platform/render_system.hpp"
#include "platform/ui_system.hpp"

namespace nf {
namespace {
constexpr double kDelayTolerance = 1e-6;
}  // namespace

World::World(std::uint32_t seed)
    : random(seed),
      physics_(std::make_unique<PhysicsWorld>(*this)),
      render_(std::make_unique<RenderSystem>(*this)),
      ui_(std::make_unique<UiSystem>(*this)),
      silentAudio_(std::make_unique<SilentAudioOutput>()),
      audio_(silentAudio_.get()),
      persistent_(std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1)) {
  components_.reserve(1024);
  delayedCalls_.reserve(64);
}

World::~World() {
  // Scenes go first, while the subsystems their components talk to still exist.
  UnloadActive();
  for (std::size_t i = persistent_->objects_.size(); i-- > 0;) {
    if (i < persistent_->objects_.size() && !persistent_->objects_[i]->Parent()) {
      persistent_->objects_[i]->DestroyNow();
    }
  }
  Reclaim();
  active_.reset();
  persistent_.reset();
}

void World::SetAudio(AudioOutput* audio) {
  audio_ = audio ? audio : silentAudio_.get();
  ApplySoundMute();
}

void World::SetSoundMuted(bool muted) {
  soundMuted_ = muted;
  ApplySoundMute();
}

void World::ApplySoundMute() {
  mutedForPause_ = time.Paused();
  audio_->SetMuted(soundMuted_ || mutedForPause_);
}

bool World::Halted(const Component& c) const { return time.Paused() && !c.object_->RunsWhilePaused(); }

PreferenceStore& World::Prefs() {
  assert(prefs_ && "World::Prefs: the app or the test fixture must set a preference store");
  return *prefs_;
}

void World::Register(Component& component) {
  component.world_ = this;
  component.creationIndex_ = nextCreationIndex_++;
  components_.push_back(&component);
  pendingCreate_.push_back(&component);
  if (constructing_ == 0) EndConstruction();
}

void World::Rejoin(Component& component) {
  component.creationIndex_ = nextCreationIndex_++;
  components_.push_back(&component);
  pendingCreate_.push_back(&component);
}

void World::EndConstruction() {
  if (constructing_ > 0 && --constructing_ > 0) return;
  // Creation is in order; a create call that adds components extends the list.
  std::vector<Component*> batch;
  batch.swap(pendingCreate_);
  for (Component* c : batch) UpdateLive(*c);
  // Hand the buffer back so that its capacity is reused.
  batch.clear();
  if (pendingCreate_.empty()) pendingCreate_.swap(batch);
}

void World::UpdateLive(Component& c) {
  if (c.destroyed_ || constructing_ > 0) return;
  const bool objectActive = c.object_->ActiveInHierarchy();
  if (objectActive && !c.created_) {
    c.created_ = true;
    c.OnCreate();
    if (c.destroyed_) return;
  }
  const bool want = objectActive && c.enabled_ && c.object_->ActiveInHierarchy();
  if (want && !c.live_) {
    c.live_ = true;
    c.OnEnable();
    if (!c.started_) QueueStart(c);
  } else if (!want && c.live_) {
    c.live_ = false;
    sequencer.StopAll(c);
    c.OnDisable();
  }
}

void World::QueueStart(Component& c) {
  if (c.queuedForStart_) return;
  c.queuedForStart_ = true;
  pendingStart_.push_back(&c);
}

void World::DestroyComponent(Component& c) {
  if (c.destroyed_) return;
  if (c.live_) {
    c.live_ = false;
    sequencer.StopAll(c);
    c.OnDisable();
  }
  sequencer.StopAll(c);
  CancelDelayedCalls(c);
  if (c.created_) c.OnDestroy();
  c.destroyed_ = true;
  anyDestroyed_ = true;
}

void World::RunStarts() {
  // A start may create components; they start here too, before any frame call.
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (c->destroyed_ || !c->live_ || c->started_ || Halted(*c)) continue;
    c->started_ = true;
    c->OnStart();
  }
  std::size_t kept = 0;
  for (Component* c : pendingStart_) {
    c->queuedForStart_ = false;
    // Disabled before it started: it waits for its next enable.
    if (!c->destroyed_ && !c->started_ && c->live_) {
      c->queuedForStart_ = true;
      pendingStart_[kept++] = c;
    }
  }
  pendingStart_.resize(kept);
}

void World::RunFrameCalls() {
  // Components created during the walk have not started and are skipped.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c->live_ && c->started_ && !Halted(*c)) c->OnFrame();
  }
}

void World::AddDelayedCall(Component& owner, std::size_t method, float delay) {
  delayedCalls_.push_back({&owner, method, sequencer.NowFor(owner) + delay, time.FrameCount()});
}

void World::CancelDelayedCalls(Component& owner) {
  for (auto& call : delayedCalls_) {
    if (call.owner == &owner) call.owner = nullptr;
  }
}

void World::RunDelayedCalls() {
  const std::size_t count = delayedCalls_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const DelayedCall call = delayedCalls_[i];
    if (!call.owner || call.frame >= time.FrameCount() || Halted(*call.owner)) continue;
    if (sequencer.NowFor(*call.owner) + kDelayTolerance < call.due) continue;
    delayedCalls_[i].owner = nullptr;
    call.owner->methods_[call.method].call();
  }
  std::erase_if(delayedCalls_, [](const DelayedCall& c) { return c.owner == nullptr; });
}

void World::RunFrame(const InputSample& sample, float delta) {
  time.BeginFrame(delta, PauseHeld());
  sequencer.SetClock(time.FrameCount(), time.Now(), time.UnpausedNow(), time.Paused());
  drewThisFrame_ = false;
  // The frame's writes are committed together at its end (a pending write
  // that failed before is tried again then too), by the store's worker while
  // the frame is shown.
  if (prefs_) prefs_->BeginBatch();

  input.Feed(sample);
  ui_->HandlePointer(input);
  // A tap that pauses or resumes (a pause button, an ad's close button) has
  // its effect in its own frame: nothing of the game has run in it yet.
  if (PauseHeld() != time.Paused()) {
    time.SetPaused(PauseHeld());
    sequencer.SetClock(time.FrameCount(), time.Now(), time.UnpausedNow(), time.Paused());
  }
  if (time.Paused() != mutedForPause_) {
    if (!time.Paused()) input.PressAgainIfHeld();
    ApplySoundMute();
  }
  // Nothing of the game moves while paused, so no contact could begin.
  if (!time.Paused()) physics_->Step();
  RunStarts();
  RunFrameCalls();
  sequencer.RunDue();
  RunDelayedCalls();
  render_->Update(time.Paused() ? 0.0f : delta);

  if (frameTarget_ && (drawRequested_ || frameTarget_->DrawsEveryFrame())) {
    frameTarget_->DrawFrame(*this);
    drewThisFrame_ = true;
  }
  drawRequested_ = false;

  sequencer.RunEndOfFrame();
  PerformPendingLoad();
  Reclaim();
  if (prefs_) prefs_->EndBatch();
}

void World::FinishFrame() {
  if (prefs_) prefs_->WaitForCommit();
}

bool World::ReadScreen(Texture2D& out) {
  if (!frameTarget_) return false;
  if (!drewThisFrame_) {
    // Nobody asked ahead: draw now, so a reader always sees this frame.
    frameTarget_->DrawFrame(*this);
    drewThisFrame_ = true;
  }
  return frameTarget_->ReadPixels(out);
}

void World::RegisterScene(std::string name, int buildIndex, SceneBuilder builder) {
  sceneTable_.push_back({std::move(name), buildIndex, std::move(builder)});
}

void World::LoadScene(std::string_view name) {
  for (const auto& entry : sceneTable_) {
    if (entry.name == name) pendingLoad_ = &entry;
  }
  assert(pendingLoad_ && "LoadScene: no scene registered under that name");
}

void World::LoadScene(int buildIndex) {
  for (const auto& entry : sceneTable_) {
    if (entry.buildIndex == buildIndex) pendingLoad_ = &entry;
  }
  assert(pendingLoad_ && "LoadScene: no scene registered under that build index");
}

void World::LoadSceneNow(std::string_view name) {
  LoadScene(name);
  PerformPendingLoad();
  Reclaim();
}

const std::string& World::ActiveSceneName() const {
  static const std::string none;
  return active_ ? active_->Name() : none;
}

void World::PerformPendingLoad() {
  if (!pendingLoad_) return;
  const SceneEntry* entry = pendingLoad_;
  pendingLoad_ = nullptr;
  UnloadActive();
  Reclaim();
  // A scene load is a calm moment: fold the store's log back in here rather
  // than in the middle of play, where a checkpoint would drop a frame.
  if (prefs_) prefs_->Checkpoint();
  if (frameTarget_) frameTarget_->SceneLoaded();
  BuildScene(*entry);
}

void World::BuildScene(const SceneEntry& entry) {
  ++sceneLoads_;
  active_ = std::make_unique<Scene>(*this, entry.name, entry.buildIndex);
  BeginConstruction();
  entry.builder(*active_);
  EndConstruction();
}

void World::UnloadActive() {
  if (!active_) return;
  auto& objects = active_->objects_;
  while (!objects.empty()) {
    SceneObject* root = objects.front().get();
    while (root->Parent()) root = root->Parent();
    root->DestroyNow();
  }
}

void World::DontDestroyOnLoad(SceneObject& object) {
  assert(!object.Parent() && "DontDestroyOnLoad: only root objects survive loads");
  Scene& from = object.GetScene();
  if (&from == persistent_.get()) return;
  std::vector<SceneObject*> subtree{&object};
  for (std::size_t i = 0; i < subtree.size(); ++i) {
    for (SceneObject* child : subtree[i]->children_) subtree.push_back(child);
  }
  for (SceneObject* o : subtree) persistent_->Adopt(from.Take(*o));
}

void World::Reclaim() {
  if (!anyDestroyed_) return;
  anyDestroyed_ = false;
  std::erase_if(components_, [](const Component* c) { return c->destroyed_; });
  std::erase_if(pendingStart_, [](const Component* c) { return c->destroyed_; });
  std::erase_if(pendingCreate_, [](const Component* c) { return c->destroyed_; });
  graveyard_.clear();
}

}  // namespace nf
