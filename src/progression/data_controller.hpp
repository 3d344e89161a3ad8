// The two upgrade levels, shooting speed and bullet power, and the shot wait
// and bullet speed they give, stepped in single precision.
#pragma once
#include <string_view>

namespace nf {

class DataController {
 public:
  static constexpr std::string_view SS_Level_PPK = "SS_LEVEL_KEY";
  static constexpr std::string_view BP_Level_PPK = "BP_LEVEL_KEY";
  static constexpr float Max_SS_Level = 50;
  static constexpr float Max_BP_Level = 50;

  static inline const float originalShootingWaitTime = 0.12f;
  static inline const float minShootingWaitTime = 0.03f;
  static inline const float originalBulletSpeed = 40.0f;
  static inline const float maxBulletSpeed = 80.0f;

  static int Get_SS_Level();
  static int Get_BP_Level();
  static float GetShootingWaitTime();
  static float GetBulletSpeed();
  static void Increase_SS_Level(int increaseAmount);
  static void Increase_BP_Level(int increaseAmount);
};

}  // namespace nf
