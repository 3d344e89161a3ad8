// The base of every behaviour: belongs to one scene object, gets the engine's
// calls while its object is active, owns its sequences and delayed calls.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sequence.hpp"

namespace nf {

class Collider;
class SceneObject;
class Transform;
class World;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  SceneObject& Object() const { return *object_; }
  World& GetWorld() const;
  Transform& GetTransform() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, and its object active in the hierarchy: it gets calls.
  bool IsActiveAndEnabled() const { return live_; }
  bool Destroyed() const { return destroyed_; }
  // OnStart has run: a component that has not started has not yet set up
  // what it shows (a freshly loaded scene shows itself as built).
  bool Started() const { return started_; }

  template <typename T>
  T* GetComponent() const;

  SequenceHandle StartSequence(Sequence sequence);
  void StopSequence(SequenceHandle handle);
  void StopAllSequences();

  // Calls this component's method registered under `method` after `delay` seconds.
  void Invoke(std::string_view method, float delay);
  void CancelInvoke();

  // Engine calls, overridden by behaviours.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnFrame() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnContactBegin(Collider& /*other*/) {}
  // Not a life-cycle call: once, right after the recipe of a clone built
  // ahead of need (Scene::Reserve), before anything else of it runs. A chance
  // to take now the memory that OnCreate would take in the middle of play.
  virtual void OnReserve() {}

 protected:
  // Makes a method reachable by name for Invoke.
  template <typename T>
  void RegisterMethod(std::string name, void (T::*method)()) {
    methods_.push_back({std::move(name), [this, method] { (static_cast<T*>(this)->*method)(); }});
  }

 private:
  friend class SceneObject;
  friend class World;
  friend class Sequencer;

  struct NamedMethod {
    std::string name;
    std::function<void()> call;
  };
  const NamedMethod* FindMethod(std::string_view name) const;

  SceneObject* object_ = nullptr;
  World* world_ = nullptr;
  std::uint32_t firstSequence_ = 0xffffffffu;
  std::uint32_t creationIndex_ = 0;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;  // OnEnable has run and OnDisable has not
  bool started_ = false;
  bool queuedForStart_ = false;
  bool destroyed_ = false;
  std::vector<NamedMethod> methods_;
};

}  // namespace nf
