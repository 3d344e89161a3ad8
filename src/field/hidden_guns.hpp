// The hidden-guns power-up rules: how many guns a fresh pickup grants, and how
// much time a pickup grants or adds.
#pragma once

namespace nf {

// The four power-up times, as GameManager's tunables hold them.
struct HiddenGunsTimes {
  float doubleGunsTime = 10;
  float tripleGunsTime = 5;
  float fourGunsTime = 4;
  float fiveGunsTime = 3;
};

class HiddenGuns {
 public:
  // The gun count a pickup grants while only one gun is in use, from a draw v
  // in [0, 1]. The bands' upper ends 0.2, 0.3, 0.4 and 0.6 are compared in
  // double precision with v widened, the lower ends 0 and 0.5 in single
  // precision, so v = 0.2f (just above 0.2) already gives two guns.
  static int DrawGunCount(float v);
  // The time granted with a freshly drawn count: five guns get the triple-guns
  // time, every other count the double-guns time.
  static float GrantedTime(int drawnCount, const HiddenGunsTimes& times);
  // The time a further pickup adds while `gunCount` guns (2 to 5) are in use;
  // 0 for any other count.
  static float ExtensionTime(int gunCount, const HiddenGunsTimes& times);
};

}  // namespace nf
