// A scene object: name, tag, layer, active flag, place in the hierarchy,
// transform and components. Owned by its scene.
#pragma once
#include <cassert>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/component.hpp"
#include "platform/transform.hpp"

namespace nf {

class Scene;

class SceneObject {
 public:
  SceneObject(Scene& scene, std::string name);
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool ActiveSelf() const { return active_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);
  bool Destroyed() const { return destroyed_; }
  // Marks this object and everything under it as living on while the world
  // is paused (World::Paused): its components keep their frame calls,
  // sequences and delayed calls, timed by Time::UnpausedNow.
  void SetRunsWhilePaused(bool runs) { runsWhilePaused_ = runs; }
  bool RunsWhilePaused() const;
  // Ends this object and its children at once: no further calls, out of
  // every search; the memory goes at the end of the frame.
  void DestroyNow();

  SceneObject* Parent() const { return parent_; }
  void SetParent(SceneObject* parent, bool keepWorldPosition = false);
  const std::vector<SceneObject*>& Children() const { return children_; }
  SceneObject* FindChild(std::string_view name) const;

  Transform transform;

  Scene& GetScene() const { return *scene_; }
  World& GetWorld() const;

  template <typename T, typename... Args>
  T& AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }

  template <typename T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* found = dynamic_cast<T*>(c.get()); found && !c->Destroyed()) return found;
    }
    return nullptr;
  }

  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (includeInactive || ActiveInHierarchy()) {
      if (T* own = GetComponent<T>()) return own;
    }
    for (const SceneObject* child : children_) {
      if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
  }

  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (includeInactive || ActiveInHierarchy()) {
      for (const auto& c : components_) {
        if (auto* found = dynamic_cast<T*>(c.get()); found && !c->Destroyed()) out.push_back(found);
      }
    }
    for (const SceneObject* child : children_) child->GetComponentsInChildren(out, includeInactive);
  }

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Delivers a trigger contact to every live component of this object.
  void SendContactBegin(Collider& other);

 private:
  friend class Scene;
  friend class World;

  void Attach(std::unique_ptr<Component> component);
  // Brings every component of this subtree in line with the active flags.
  void RefreshActivation();
  void MarkDestroyed();

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_ = true;
  bool destroyed_ = false;
  bool runsWhilePaused_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <typename T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace nf
