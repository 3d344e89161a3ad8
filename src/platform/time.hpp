// Frame time: the duration of the current frame and the running clock.
#pragma once
#include <cstdint>

namespace nf {

class Time {
 public:
  // The duration of the current frame in seconds.
  float Delta() const { return delta_; }
  // Seconds since the world started, summed in double precision.
  double Now() const { return now_; }
  std::uint64_t FrameCount() const { return frame_; }

  int TargetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // Called by the world at the start of each frame.
  void BeginFrame(float delta) {
    delta_ = delta;
    now_ += delta;
    ++frame_;
  }

 private:
  float delta_ = 0;
  double now_ = 0;
  std::uint64_t frame_ = 0;
  int targetFrameRate_ = 60;
};

}  // namespace nf
