// The one source of random draws. Seeded; tests can script the exact results.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

namespace nf {

class Random {
 public:
  explicit Random(std::uint32_t seed = 1) : engine_(seed) {}

  void Seed(std::uint32_t seed);

  // A float in [0, 1], both ends included.
  float Value();
  // A float between a and b, both ends included.
  float Range(float a, float b);
  // An integer from a to b - 1; a when the range is empty.
  int Range(int a, int b);

  // The next draws return exactly these results, in order, whatever their kind
  // (an integer draw truncates its scripted result). Real draws resume after.
  void Script(std::vector<double> results);
  std::size_t ScriptedLeft() const { return script_.size() - scriptPos_; }

 private:
  bool NextScripted(double& out);

  std::mt19937 engine_;
  std::vector<double> script_;
  std::size_t scriptPos_ = 0;
};

}  // namespace nf
