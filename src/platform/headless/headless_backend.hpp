// The backend without window or sound: fixed 1/60 s frames, scripted input,
// offscreen drawing only when asked, and a record of the sounds played.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/backend.hpp"
#include "platform/headless/recording_audio_output.hpp"
#include "platform/input.hpp"

namespace nf {

class OffscreenTarget;
class World;

class HeadlessBackend : public Backend {
 public:
  static constexpr float kFrameDelta = 1.0f / 60.0f;

  // Draws at the world's screen size. Attaches its frame target and its sound
  // recorder to the world; destroy the backend before the world.
  explicit HeadlessBackend(World& world);
  ~HeadlessBackend() override;
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  // Each frame's sample is built in three layers: the state given to SetInput,
  // replaced by the front of the queue while it lasts, then handed to the
  // script to change as it likes. Text and key presses repeat on every frame
  // a sample applies to, so queue them for one frame.
  //
  // Holds `sample` from the next frame on, until changed.
  void SetInput(const InputSample& sample);
  // Plays `sample` for `frames` frames after whatever is queued already.
  void Queue(const InputSample& sample, int frames);
  // Called for every frame with the number the frame will have in
  // World::time.FrameCount(), which starts at 1. Replaces an earlier script.
  void Script(std::function<void(std::uint64_t frame, InputSample& sample)> script);
  // Frames still queued.
  int QueuedFrames() const;

  bool PollInput(World& world, InputSample& out) override;
  float FrameDelta() override { return kFrameDelta; }
  FrameTarget& Target() override;
  AudioOutput& Audio() override { return audio_; }
  RecordingAudioOutput& Recorder() { return audio_; }
  // Nothing to present or wait for: headless runs as fast as it can.
  void EndFrame(World&) override {}

  // Writes the last drawn frame, drawing the current state first if this frame
  // was not drawn. False (nothing written) when drawing or writing fails.
  bool SaveScreenshot(World& world, const std::string& path);

 private:
  // A sample with its own copy of the text that its view pointed to.
  struct HeldSample {
    HeldSample(const InputSample& from, int frameCount);
    InputSample sample;
    std::string text;
    int frames;
  };

  World& world_;
  std::unique_ptr<OffscreenTarget> target_;
  RecordingAudioOutput audio_;
  HeldSample held_{InputSample{}, 0};
  std::deque<HeldSample> queue_;
  std::function<void(std::uint64_t, InputSample&)> script_;
  std::string frameText_;  // this frame's text, alive until the next poll
};

}  // namespace nf
