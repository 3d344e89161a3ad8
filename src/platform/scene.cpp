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
  templates_.push_back({&templ, std::move(recipe), {}});
  return templ;
}

Scene::TemplateEntry& Scene::EntryOf(const SceneObject& templ) {
  const auto it = std::find_if(templates_.begin(), templates_.end(),
                               [&](const TemplateEntry& entry) { return entry.templ == &templ; });
  assert(it != templates_.end() && "Scene: the object is not a template of this scene");
  return *it;
}

SceneObject& Scene::Clone(const SceneObject& templ, Vec3 position) {
  TemplateEntry& entry = EntryOf(templ);
  if (SceneObject* spare = HandOutSpare(entry, position)) return *spare;
  SceneObject& clone = CreateObject(templ.Name() + "(Clone)");
  world_->BeginConstruction();
  entry.recipe(clone);
  clone.transform.SetPosition(position);
  clone.transform.SetEulerAngles({});
  world_->EndConstruction();
  return clone;
}

SceneObject* Scene::HandOutSpare(TemplateEntry& entry, Vec3 position) {
  if (entry.spares.empty()) return nullptr;
  Spare spare = std::move(entry.spares.back());
  entry.spares.pop_back();
  SceneObject& clone = *spare.object;
  // What a fresh clone's construction ends with: placed, then its components
  // created and enabled in the order they were made.
  world_->BeginConstruction();
  clone.transform.SetPosition(position);
  clone.transform.SetEulerAngles({});
  clone.active_ = true;
  // Its components join the frame walk now, as a fresh clone's would.
  for (Component* c : spare.components) world_->Rejoin(*c);
  world_->EndConstruction();
  return &clone;
}

void Scene::Reserve(const SceneObject& templ, std::size_t count) {
  TemplateEntry& entry = EntryOf(templ);
  entry.spares.reserve(count);
  while (entry.spares.size() < count) {
    const std::size_t objectsBefore = objects_.size();
    SceneObject& spare = CreateObject(templ.Name() + "(Clone)");
    spare.active_ = false;
    world_->BeginConstruction();
    std::vector<Component*>& pending = world_->pendingCreate_;
    const std::size_t first = pending.size();
    entry.recipe(spare);
    // Kept back from this construction's end and out of the frame walk
    // (the last ones registered): the hand-out passes them on.
    std::vector<Component*> made(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
    pending.resize(first);
    std::vector<Component*>& all = world_->components_;
    assert(all.size() >= made.size() && std::equal(made.begin(), made.end(), all.end() - static_cast<std::ptrdiff_t>(made.size())));
    all.resize(all.size() - made.size());
    for (Component* c : made) c->OnReserve();
    world_->EndConstruction();
    entry.spares.push_back({&spare, std::move(made)});
    // Room for the rest, children included, in one go.
    const std::size_t perSpare = objects_.size() - objectsBefore;
    objects_.reserve(objects_.size() + perSpare * (count - entry.spares.size()));
  }
  // Room in the frame walk for every waiting clone of this scene.
  std::size_t waiting = 0;
  for (const TemplateEntry& e : templates_) {
    for (const Spare& spare : e.spares) waiting += spare.components.size();
  }
  world_->components_.reserve(world_->components_.size() + waiting);
}

void Scene::ExtendRecipe(const SceneObject& templ, Recipe more) {
  TemplateEntry& entry = EntryOf(templ);
  entry.recipe = [own = std::move(entry.recipe), more = std::move(more)](SceneObject& object) {
    own(object);
    more(object);
  };
}

std::size_t Scene::Reserved(const SceneObject& templ) const {
  const auto it = std::find_if(templates_.begin(), templates_.end(),
                               [&](const TemplateEntry& entry) { return entry.templ == &templ; });
  return it == templates_.end() ? 0 : it->spares.size();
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
  // A spare that leaves (destroyed, or kept across loads) is no longer one.
  for (TemplateEntry& entry : templates_) {
    std::erase_if(entry.spares, [&](const Spare& spare) { return spare.object == &object; });
  }
  return taken;
}

void Scene::Adopt(std::unique_ptr<SceneObject> object) {
  object->scene_ = this;
  objects_.push_back(std::move(object));
}

}  // namespace nf
