// Levels are read from the store on every call, so every screen sees a
// change at once. The derived values are repeated single-precision steps,
// not level times step: the tables depend on the rounding of each step.
#include "progression/data_controller.hpp"

#include "progression/float_steps.hpp"
#include "progression/game_prefs.hpp"

namespace nf {
namespace {

int GetLevel(std::string_view key) {
  PreferenceStore& prefs = GamePrefs::Get();
  if (prefs.HasKey(key)) return prefs.GetInt(key);
  prefs.SetInt(key, 1);
  return 1;
}

// Each step is rounded to single precision (the build never contracts or
// widens float arithmetic); `value - step` is `value + -step` bit for bit.
// Taken in runs, so a level of any size costs the same.
float Stepped(float start, float step, int level, bool up) {
  return level <= 0 ? start : RepeatedFloatSteps(start, up ? step : -step, level);
}

}  // namespace

int DataController::Get_SS_Level() { return GetLevel(SS_Level_PPK); }
int DataController::Get_BP_Level() { return GetLevel(BP_Level_PPK); }

float DataController::GetShootingWaitTime() {
  static const float step = (originalShootingWaitTime - minShootingWaitTime) / Max_SS_Level;
  return Stepped(originalShootingWaitTime, step, Get_SS_Level(), false);
}

float DataController::GetBulletSpeed() {
  static const float step = (maxBulletSpeed - originalBulletSpeed) / Max_BP_Level;
  return Stepped(originalBulletSpeed, step, Get_BP_Level(), true);
}

void DataController::Increase_SS_Level(int increaseAmount) {
  const int level = Get_SS_Level();
  GamePrefs::Get().SetInt(SS_Level_PPK, level + increaseAmount);
}

void DataController::Increase_BP_Level(int increaseAmount) {
  const int level = Get_BP_Level();
  GamePrefs::Get().SetInt(BP_Level_PPK, level + increaseAmount);
}

}  // namespace nf
