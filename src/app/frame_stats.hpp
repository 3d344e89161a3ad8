// The figures of a run for --frame-stats: frame times kept as a histogram, so
// that recording a frame never allocates, allocations per frame where the
// program counts them, peak memory and the time to the first frame.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nf {

class FrameStats {
 public:
  // Allocations so far in the whole program; nullptr where nothing counts them.
  using AllocationCounter = std::size_t (*)();
  // The first second uploads sprites and fills the text caches: not steady play.
  static constexpr std::uint64_t kWarmupFrames = 60;
  static constexpr double kBinMs = 0.01;
  // Longer frames share the last bin; the maximum is kept exactly.
  static constexpr double kLongestBinnedMs = 250;

  // Starts the clock of the time to the first frame.
  explicit FrameStats(AllocationCounter counter = nullptr);

  // Around one frame, from reading input to presenting.
  void BeginFrame();
  void EndFrame();
  // One frame of steady play, as EndFrame records it after the warm-up.
  void Record(double ms, std::size_t allocations);
  void SetDrawPath(const char* path) { drawPath_ = path ? path : ""; }
  // The first frame has been drawn: in its own frame in a window, when its
  // screenshot is read headless. Later calls change nothing.
  void FirstFrameDrawn();

  std::uint64_t Frames() const { return frames_; }
  // The time below which a share `p` (0..1) of the recorded frames ran, to a bin.
  double PercentileMs(double p) const;
  double MaxMs() const { return maxMs_; }
  double WarmupMaxMs() const { return warmupMaxMs_; }
  double AllocationsPerFrame() const;
  std::string Json() const;
  // False when the file cannot be written.
  bool Write(const std::string& path) const;

 private:
  using Clock = std::chrono::steady_clock;
  static double MsSince(Clock::time_point start);

  AllocationCounter counter_;
  std::vector<std::uint32_t> bins_;
  Clock::time_point created_;
  Clock::time_point frameStart_;
  std::size_t allocationsAtStart_ = 0;
  std::uint64_t seen_ = 0;
  std::uint64_t frames_ = 0;
  double maxMs_ = 0;
  double startupMs_ = 0;
  // The warm-up's longest frame after the first: what is made ahead for play
  // is made in its frames, and none of them may run long.
  double warmupMaxMs_ = 0;
  // When the first frame was drawn, from the clock's start and on the steady
  // clock itself, which on Linux is the one every process reads: whoever
  // started this one can tell how long it took to the first frame. In whole
  // microseconds: a double in the file keeps six digits, a second's worth.
  double firstDrawnMs_ = -1;
  std::int64_t firstDrawnClockUs_ = 0;
  std::uint64_t allocations_ = 0;
  std::size_t mostAllocations_ = 0;
  std::uint64_t framesAllocating_ = 0;  // a scene load allocates; steady play should not
  std::string drawPath_;
};

}  // namespace nf
