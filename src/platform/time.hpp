// Frame time: the duration of the current frame, the game's clock, which
// stands still while the world is paused, and the clock that never does.
#pragma once
#include <cstdint>

namespace nf {

class Time {
 public:
  // The duration of the current frame in seconds.
  float Delta() const { return delta_; }
  // Seconds of play since the world started, summed in double precision;
  // paused frames do not count.
  double Now() const { return now_; }
  // Seconds since the world started, paused frames included: the clock of
  // what runs while paused (a pause panel, an ad card).
  double UnpausedNow() const { return unpausedNow_; }
  // This frame is a paused one (World::Paused, latched when it began).
  bool Paused() const { return paused_; }
  std::uint64_t FrameCount() const { return frame_; }

  int TargetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // Called by the world at the start of each frame.
  void BeginFrame(float delta, bool paused = false) {
    delta_ = delta;
    paused_ = paused;
    frameStart_ = now_;
    if (!paused) now_ += delta;
    unpausedNow_ += delta;
    ++frame_;
  }
  // Pauses or resumes the frame that has begun, before any game step of it
  // ran: the game's clock stands at this frame's start, or one frame on.
  void SetPaused(bool paused) {
    paused_ = paused;
    now_ = paused ? frameStart_ : frameStart_ + delta_;
  }

 private:
  float delta_ = 0;
  double now_ = 0;
  double unpausedNow_ = 0;
  double frameStart_ = 0;
  bool paused_ = false;
  std::uint64_t frame_ = 0;
  int targetFrameRate_ = 60;
};

}  // namespace nf
