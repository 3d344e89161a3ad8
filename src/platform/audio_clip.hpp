// A sound clip: mono PCM samples at one sample rate, owned by the game for the
// whole run so that voices can point into it while it plays.
#pragma once
#include <string>
#include <vector>

namespace nf {

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  std::vector<float> samples;  // mono, -1..1

  // Duration in seconds at the clip's own rate (0 for an empty clip).
  float Length() const;
};

}  // namespace nf
