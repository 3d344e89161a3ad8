// What the frame loop needs from a backend: input samples, the frame's
// duration, where to draw, where sounds go, and the end of a frame.
#pragma once
#include "platform/input.hpp"

namespace nf {

class AudioOutput;
class FrameTarget;
class World;

class Backend {
 public:
  virtual ~Backend() = default;
  // Reads the devices (or the script) for the next frame; false once the
  // player has closed the window.
  virtual bool PollInput(World& world, InputSample& out) = 0;
  // The duration of the frame about to run, in seconds.
  virtual float FrameDelta() = 0;
  virtual FrameTarget& Target() = 0;
  virtual AudioOutput& Audio() = 0;
  // Presents the drawn frame and paces the loop to the frame-rate target.
  virtual void EndFrame(World& world) = 0;
};

}  // namespace nf
