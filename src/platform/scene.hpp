// A loaded scene: a name, a build index, and the objects it owns. Template
// objects are inactive objects built by a recipe; a clone runs the recipe anew.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.hpp"
#include "platform/scene_object.hpp"

namespace nf {

class World;

// Fills an empty object with its components and children.
using Recipe = std::function<void(SceneObject&)>;

class Scene {
 public:
  Scene(World& world, std::string name, int buildIndex);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  const std::string& Name() const { return name_; }
  int BuildIndex() const { return buildIndex_; }
  World& GetWorld() const { return *world_; }

  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  // An inactive object made by `recipe`; it behaves only through its clones.
  SceneObject& MakeTemplate(std::string name, Recipe recipe);
  // Runs the template's recipe for a new active root object at `position`,
  // with no rotation. Its components are created and enabled before it returns.
  SceneObject& Clone(const SceneObject& templ, Vec3 position);
  // Builds clones of `templ` ahead of need until `count` wait: each one's
  // recipe has run, but it stays inactive with nothing of it created until
  // Clone hands it out, exactly as a fresh clone would be. So a pool that
  // grows during play takes no memory then.
  void Reserve(const SceneObject& templ, std::size_t count);
  // How many clones of `templ` wait to be handed out.
  std::size_t Reserved(const SceneObject& templ) const;
  // Every clone of `templ` made from now on, reserved ones included, gets
  // `more` run on it after the template's own recipe; clones waiting
  // already are as they were.
  void ExtendRecipe(const SceneObject& templ, Recipe more);

  const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return objects_; }
  SceneObject* Find(std::string_view name) const;

 private:
  friend class World;
  friend class SceneObject;

  // A clone built ahead of need, with its components in the order they were
  // made: the order a fresh clone creates them in.
  struct Spare {
    SceneObject* object = nullptr;
    std::vector<Component*> components;
  };
  struct TemplateEntry {
    const SceneObject* templ = nullptr;
    Recipe recipe;
    std::vector<Spare> spares;
  };

  std::unique_ptr<SceneObject> Take(SceneObject& object);
  void Adopt(std::unique_ptr<SceneObject> object);
  TemplateEntry& EntryOf(const SceneObject& templ);
  SceneObject* HandOutSpare(TemplateEntry& entry, Vec3 position);

  World* world_;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<TemplateEntry> templates_;
};

}  // namespace nf
