// The headless backend: layered scripted input, offscreen drawing on demand
// and screenshots of the current state.
#include "platform/headless/headless_backend.hpp"

#include "platform/headless/offscreen_target.hpp"
#include "platform/world.hpp"

namespace nf {

HeadlessBackend::HeldSample::HeldSample(const InputSample& from, int frameCount)
    : sample(from), text(from.typedText), frames(frameCount) {
  sample.typedText = {};  // the view is made from `text` when the sample is used
}

HeadlessBackend::HeadlessBackend(World& world)
    : world_(world), target_(std::make_unique<OffscreenTarget>(world)) {
  frameText_.reserve(64);
  world.SetFrameTarget(target_.get());
  world.SetAudio(&audio_);
}

HeadlessBackend::~HeadlessBackend() {
  // The world outlives the backend; leave it nothing that points in here.
  if (world_.GetFrameTarget() == target_.get()) world_.SetFrameTarget(nullptr);
  if (&world_.Audio() == &audio_) world_.SetAudio(nullptr);
}

FrameTarget& HeadlessBackend::Target() { return *target_; }

void HeadlessBackend::SetInput(const InputSample& sample) { held_ = HeldSample(sample, 0); }

void HeadlessBackend::Queue(const InputSample& sample, int frames) {
  if (frames > 0) queue_.emplace_back(sample, frames);
}

void HeadlessBackend::Script(std::function<void(std::uint64_t frame, InputSample& sample)> script) {
  script_ = std::move(script);
}

int HeadlessBackend::QueuedFrames() const {
  int frames = 0;
  for (const HeldSample& entry : queue_) frames += entry.frames;
  return frames;
}

bool HeadlessBackend::PollInput(World& world, InputSample& out) {
  const HeldSample& source = queue_.empty() ? held_ : queue_.front();
  out = source.sample;
  frameText_.assign(source.text);
  out.typedText = frameText_;
  if (!queue_.empty() && --queue_.front().frames == 0) queue_.pop_front();
  if (script_) script_(world.time.FrameCount() + 1, out);
  return true;
}

bool HeadlessBackend::SaveScreenshot(World& world, const std::string& path) {
  const bool drawn = world.GetFrameTarget() == target_.get() && world.DrewThisFrame();
  if (!drawn) target_->DrawFrame(world);
  return target_->SavePng(path);
}

}  // namespace nf
