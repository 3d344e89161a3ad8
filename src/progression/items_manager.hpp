// The stock of the three launchable weapons, kept in the preference store.
// A singleton that survives scene loads.
#pragma once
#include <string_view>

#include "platform/component.hpp"

namespace nf {

class ItemsManager : public Component {
 public:
  static inline ItemsManager* Instance = nullptr;
  static constexpr std::string_view PPK_MISSILE = "MISSILE";
  static constexpr std::string_view PPK_BOMB = "BOMB";
  static constexpr std::string_view PPK_LASER = "LASER";

  int initialMissiles = 1;
  int initialBombs = 1;
  int initialLasers = 1;

  int Missiles() const;
  int Bombs() const;
  int Lasers() const;
  void AddMissile(int amount);
  void AddBomb(int amount);
  void AddLaser(int amount);

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  static void Add(std::string_view key, int amount);
};

}  // namespace nf
