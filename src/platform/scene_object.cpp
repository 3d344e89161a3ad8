// Scene objects: activation through the hierarchy, parenting, destruction.
#include "platform/scene_object.hpp"

#include <algorithm>

#include "platform/scene.hpp"
#include "platform/world.hpp"

namespace nf {

// Keeps the object tree consistent: parent links, child lists and transform parents change
// together, and activity is worked out by walking up the ancestors. Changes to the active flag or
// the parent end in RefreshActivation, which passes the subtree's components to the world.
// Destruction marks the whole subtree first, then moves its ownership from the scene to the world.
SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}
SceneObject::~SceneObject() = default;

World& SceneObject::GetWorld() const { return scene_->GetWorld(); }

bool SceneObject::ActiveInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_) {
    // An active child under an inactive parent yields false but keeps its own flag, so
    // reactivating the parent brings it back.
    if (!o->active_ || o->destroyed_) return false;
  }
  return true;
}

bool SceneObject::RunsWhilePaused() const {
  for (const SceneObject* o = this; o; o = o->parent_) {
    if (o->runsWhilePaused_) return true;
  }
  return false;
}

void SceneObject::SetActive(bool active) {
  if (active_ == active || destroyed_) return;
  active_ = active;
  RefreshActivation();
}

void SceneObject::RefreshActivation() {
  World& world = GetWorld();
  // Index loops: a call may add components or children.
  for (std::size_t i = 0; i < components_.size(); ++i) world.UpdateLive(*components_[i]);
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActivation();
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPosition) {
  if (parent == parent_) return;
  // Read before relinking, because the transform's parent pointer changes below.
  const Vec3 worldPosition = transform.Position();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  transform.parent_ = parent ? &parent->transform : nullptr;
  if (parent) parent->children_.push_back(this);
  if (keepWorldPosition) transform.SetPosition(worldPosition);
  // The new ancestors may be inactive where the old ones were active, or the reverse.
  RefreshActivation();
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
  for (SceneObject* child : children_) {
    if (child->name_ == name) return child;
  }
  return nullptr;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
  // Register gets only the component, so its owner must be set first.
  component->object_ = this;
  components_.push_back(std::move(component));
  GetWorld().Register(*components_.back());
}

void SceneObject::SendContactBegin(Collider& other) {
  // The size is reread each pass, so components added by a handler are reached too.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.IsActiveAndEnabled()) c.OnContactBegin(other);
  }
}

void SceneObject::MarkDestroyed() {
  World& world = GetWorld();
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->MarkDestroyed();
  for (auto& c : components_) world.DestroyComponent(*c);
  destroyed_ = true;
}

void SceneObject::DestroyNow() {
  if (destroyed_) return;
  MarkDestroyed();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = nullptr;
  transform.parent_ = nullptr;
  scene_->world_->anyDestroyed_ = true;
  // The subtree leaves the scene now and is freed at the end of the frame.
  std::vector<SceneObject*> subtree{this};
  // The list grows while it is walked: children are appended behind their parent until no
  // descendants remain.
  for (std::size_t i = 0; i < subtree.size(); ++i) {
    for (SceneObject* child : subtree[i]->children_) subtree.push_back(child);
  }
  World& world = GetWorld();
  Scene& scene = *scene_;
  for (SceneObject* o : subtree) world.Bury(scene.Take(*o));
}

}  // namespace nf
