// Scenes own their objects; templates keep the recipe that builds their clones.
#include "platform/scene.hpp"

#include <algorithm>
#include <cassert>

#include "platform/world.hpp"

namespace nf {

Scene::Scene(World& world, std::string name, int buildIndex)
    : world_(&world), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
  objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  SceneObject& object = *objects_.back();
  if (parent) object.SetParent(parent);
  return object;
}

SceneObject& Scene::MakeTemplate(std::string name, Recipe recipe) {
  SceneObject& templ = CreateObject(std::move(name));
  // Inactive before the recipe runs, so nothing in it is ever created or called.
  templ.active_ = false;
  world_->BeginConstruction();
  recipe(templ);
  world_->EndConstruction();
  recipes_.emplace_back(&templ, std::move(recipe));
  return templ;
}

SceneObject& Scene::Clone(const SceneObject& templ, Vec3 position) {
  const auto it = std::find_if(recipes_.begin(), recipes_.end(),
                               [&](const auto& entry) { return entry.first == &templ; });
  assert(it != recipes_.end() && "Clone: the object is not a template of this scene");
  SceneObject& clone = CreateObject(templ.Name() + "(Clone)");
  world_->BeginConstruction();
  it->second(clone);
  clone.transform.SetPosition(position);
  clone.transform.SetEulerAngles({});
  world_->EndConstruction();
  return clone;
}

SceneObject* Scene::Find(std::string_view name) const {
  for (const auto& o : objects_) {
    if (o->Name() == name && !o->Destroyed()) return o.get();
  }
  return nullptr;
}

std::unique_ptr<SceneObject> Scene::Take(SceneObject& object) {
  const auto it = std::find_if(objects_.begin(), objects_.end(),
                               [&](const auto& o) { return o.get() == &object; });
  assert(it != objects_.end());
  std::unique_ptr<SceneObject> taken = std::move(*it);
  objects_.erase(it);
  return taken;
}

void Scene::Adopt(std::unique_ptr<SceneObject> object) {
  object->scene_ = this;
  objects_.push_back(std::move(object));
}

}  // namespace nf
