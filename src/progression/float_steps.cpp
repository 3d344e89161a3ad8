// Within one binade (the floats between two powers of two) every float is a
// multiple of the binade's spacing u, so adding `step` to any of them rounds
// to the same increment, round(step / u) * u, as long as the result stays in
// that binade. Where `step / u` lies exactly halfway between two whole
// numbers, round-half-even picks the neighbour that leaves the value an even
// multiple of u; from an even value that is the even neighbour every time.
// Such runs are taken in one multiplication; everything else, a step across a
// binade edge or the first step from an odd value in a tie, is taken as one
// plain float addition.
#include "progression/float_steps.hpp"

#include <algorithm>
#include <cmath>

namespace nf {
namespace {

// How many more steps of `increment` from `value` keep the value strictly
// inside its binade, away from both edges (a result on an edge may round with
// the next binade's spacing). Zero where a run cannot be taken.
std::int64_t StepsInsideBinade(double value, double increment) {
  int exponent = 0;
  std::frexp(std::fabs(value), &exponent);
  const double low = std::ldexp(1.0, exponent - 1);
  const double high = std::ldexp(1.0, exponent);
  const double spacing = std::ldexp(1.0, exponent - 24);
  // Moving away from zero runs towards `high`, towards zero towards `low`.
  const bool outwards = (value > 0) == (increment > 0);
  const double room = outwards ? (high - spacing) - std::fabs(value) : std::fabs(value) - (low + spacing);
  if (room <= 0) return 0;
  return static_cast<std::int64_t>(std::floor(room / std::fabs(increment)));
}

// The increment every step within the binade of `value` rounds to, or zero
// where a run would not be exact (an odd value in a tie, a value too close
// to zero).
double BinadeIncrement(float value, float step) {
  if (value == 0 || !std::isnormal(value)) return 0;
  int exponent = 0;
  std::frexp(std::fabs(static_cast<double>(value)), &exponent);
  const double spacing = std::ldexp(1.0, exponent - 24);
  const double units = static_cast<double>(step) / spacing;
  if (units - std::floor(units) == 0.5) {
    const double multiple = static_cast<double>(value) / spacing;
    if (std::fmod(multiple, 2.0) != 0) return 0;
    // Round half to even, as std::nearbyint does in the default rounding mode.
    const double below = std::floor(units);
    return (std::fmod(below, 2.0) == 0 ? below : below + 1) * spacing;
  }
  return std::nearbyint(units) * spacing;
}

}  // namespace

float RepeatedFloatSteps(float start, float step, std::int64_t count) {
  float value = start;
  while (count > 0) {
    const float next = value + step;
    --count;
    // Too small a step to change the value: every further step is the same.
    if (next == value) return value;
    value = next;
    const double increment = BinadeIncrement(value, step);
    if (increment == 0) continue;
    const std::int64_t run = std::min(count, StepsInsideBinade(value, increment));
    value = static_cast<float>(static_cast<double>(value) + static_cast<double>(run) * increment);
    count -= run;
  }
  return value;
}

}  // namespace nf
