// Random draws with both-ends-inclusive floats and half-open integers.
#include "platform/random.hpp"

#include <utility>

namespace nf {

void Random::Seed(std::uint32_t seed) { engine_.seed(seed); }

bool Random::NextScripted(double& out) {
  if (scriptPos_ >= script_.size()) return false;
  out = script_[scriptPos_++];
  if (scriptPos_ == script_.size()) {
    script_.clear();
    scriptPos_ = 0;
  }
  return true;
}

float Random::Value() {
  double scripted;
  if (NextScripted(scripted)) return static_cast<float>(scripted);
  // 24 bits divided by 2^24 - 1 reaches both 0 and exactly 1 in single precision.
  const std::uint32_t bits = engine_() >> 8;
  return static_cast<float>(bits) / 16777215.0f;
}

float Random::Range(float a, float b) {
  double scripted;
  if (NextScripted(scripted)) return static_cast<float>(scripted);
  const std::uint32_t bits = engine_() >> 8;
  const float t = static_cast<float>(bits) / 16777215.0f;
  if (t >= 1.0f) return b;
  return a + (b - a) * t;
}

int Random::Range(int a, int b) {
  double scripted;
  if (NextScripted(scripted)) return static_cast<int>(scripted);
  if (b <= a) return a;
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
  // Multiply-shift instead of a library distribution, so every standard library
  // (the browser build's too) gives the same games for the same seed.
  const std::uint64_t pick = (static_cast<std::uint64_t>(engine_()) * span) >> 32;
  return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(pick));
}

void Random::Script(std::vector<double> results) {
  script_ = std::move(results);
  scriptPos_ = 0;
}

}  // namespace nf
