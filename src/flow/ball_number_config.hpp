// One band of ball scales [MinScale, MaxScale) and the starting numbers
// [MinNumber, MaxNumber) that a new ball of that size draws from.
#pragma once

namespace nf {

struct BallNumberConfig {
  float MinScale;
  float MaxScale;
  int MinNumber;
  int MaxNumber;
};

}  // namespace nf
