// The hidden-guns draw and the times a pickup grants or adds.
#include "field/hidden_guns.hpp"

namespace nf {

int HiddenGuns::DrawGunCount(float v) {
  // Lower ends in single precision, upper ends on the widened draw: the bands
  // must keep exactly these edges (0.2f falls outside the first band).
  const double wide = v;
  if (v >= 0.0f && wide <= 0.2) return 5;
  if (wide >= 0.3 && wide <= 0.4) return 4;
  if (v >= 0.5f && wide <= 0.6) return 3;
  return 2;
}

float HiddenGuns::GrantedTime(int drawnCount, const HiddenGunsTimes& times) {
  return drawnCount == 5 ? times.tripleGunsTime : times.doubleGunsTime;
}

float HiddenGuns::ExtensionTime(int gunCount, const HiddenGunsTimes& times) {
  switch (gunCount) {
    case 2: return times.doubleGunsTime;
    case 3: return times.tripleGunsTime;
    case 4: return times.fourGunsTime;
    case 5: return times.fiveGunsTime;
    default: return 0;
  }
}

}  // namespace nf
