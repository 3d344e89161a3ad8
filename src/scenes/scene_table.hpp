// The game's scenes, registered with the world by name and build index.
#pragma once
#include <string>

namespace nf {

class JsonWriter;
class World;

void RegisterScenes(World& world);
// The scene the game starts in (build index 0).
std::string FirstSceneName();
// The game's own lines of the --report summary.
void WriteGameReport(World& world, JsonWriter& json);

}  // namespace nf
