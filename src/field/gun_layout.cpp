// The gun layouts by gun count, as one table.
#include "field/gun_layout.hpp"

namespace nf {
namespace {

using G = Gun;

// Index 0 is one gun; four guns (index 3) share the five-gun layout.
constexpr GunLayout kLayouts[] = {
    {{true, false, false, false, false}, {G::Center, G::Center, G::Center, G::Center, G::Center}, 1},
    {{false, true, true, false, false}, {G::Left, G::Right, G::Center, G::Center, G::Center}, 2},
    {{true, true, true, false, false}, {G::Center, G::Left, G::Right, G::Center, G::Center}, 3},
    {{true, true, true, true, true}, {G::Center, G::Left, G::Right, G::RightCenter, G::LeftCenter}, 5},
    {{true, true, true, true, true}, {G::Center, G::Left, G::Right, G::RightCenter, G::LeftCenter}, 5},
};

}  // namespace

const GunLayout& GunLayout::For(int gunCount) {
  if (gunCount < 1 || gunCount > kGunSlots) return kLayouts[0];
  return kLayouts[gunCount - 1];
}

}  // namespace nf
