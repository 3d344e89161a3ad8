// A value stepped the same amount many times in single precision, each step
// rounded as the hardware rounds it, without taking every step.
#pragma once
#include <cstdint>

namespace nf {

// `start + step + step + ...` (`count` additions, each rounded to float), the
// same bits as the plain loop gives. It takes a few steps per power of two
// the value passes through rather than `count` of them, so a level read from
// a damaged store (two thousand million) costs microseconds, not seconds.
float RepeatedFloatSteps(float start, float step, std::int64_t count);

}  // namespace nf
