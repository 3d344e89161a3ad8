// Which of the ship's five guns a gun count shows, and in which order they fire.
#pragma once
#include <array>

namespace nf {

// Indices into the ship's five gun slots.
enum class Gun { Center = 0, Left = 1, Right = 2, LeftCenter = 3, RightCenter = 4 };
inline constexpr int kGunSlots = 5;

struct GunLayout {
  // Shown flags by slot (centre, left, right, left-centre, right-centre).
  std::array<bool, kGunSlots> shown;
  // The guns that fire, in firing order; the first `shotCount` are used.
  std::array<Gun, kGunSlots> shots;
  int shotCount;

  // The layout for a gun count of 1 to 5; four guns look and fire like five.
  // Counts outside 1..5 fall back to the single centre gun.
  static const GunLayout& For(int gunCount);
};

}  // namespace nf
