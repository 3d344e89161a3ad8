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

  const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return objects_; }
  SceneObject* Find(std::string_view name) const;

 private:
  friend class World;
  friend class SceneObject;

  std::unique_ptr<SceneObject> Take(SceneObject& object);
  void Adopt(std::unique_ptr<SceneObject> object);

  World* world_;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<std::pair<const SceneObject*, Recipe>> recipes_;
};

}  // namespace nf
