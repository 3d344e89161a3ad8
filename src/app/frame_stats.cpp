// Frame statistics: nearest-rank percentiles over the histogram, and the
// report's JSON.
#include "app/frame_stats.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>

#include "platform/file_io.hpp"
#include "platform/json_writer.hpp"

namespace nf {
namespace {

// Times frames between BeginFrame and EndFrame, counts them in a histogram of fixed size, and
// turns the totals into a JSON report. Warm-up frames only feed the startup and warm-up figures;
// later ones go through Record, which percentiles and averages draw on. BeginFrame has to come
// before each EndFrame, since it stores the start time and allocation count that EndFrame
// subtracts. 250 ms in steps of 0.01 ms makes 25000 bins.
constexpr std::size_t kBins = static_cast<std::size_t>(FrameStats::kLongestBinnedMs / FrameStats::kBinMs);

double PeakRssMb() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace

FrameStats::FrameStats(AllocationCounter counter) : counter_(counter), bins_(kBins, 0), created_(Clock::now()) {}

double FrameStats::MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void FrameStats::BeginFrame() {
  frameStart_ = Clock::now();
  if (counter_) allocationsAtStart_ = counter_();
}

void FrameStats::EndFrame() {
  const double ms = MsSince(frameStart_);
  const std::size_t allocations = counter_ ? counter_() - allocationsAtStart_ : 0;
  // Frame 1 sets the startup time and nothing else, frames 2 to 60 compete for the warm-up
  // maximum, and frame 61 is the first one recorded.
  if (seen_++ == 0) startupMs_ = MsSince(created_);
  if (seen_ > kWarmupFrames) Record(ms, allocations);
  else if (seen_ > 1) warmupMaxMs_ = std::max(warmupMaxMs_, ms);
}

void FrameStats::FirstFrameDrawn() {
  // A negative value means not drawn yet; Json leaves both first-drawn fields out while it stays
  // so.
  if (firstDrawnMs_ >= 0) return;
  const Clock::time_point now = Clock::now();
  firstDrawnMs_ = std::chrono::duration<double, std::milli>(now - created_).count();
  firstDrawnClockUs_ = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
}

void FrameStats::Record(double ms, std::size_t allocations) {
  // 16.674 ms lands in bin 1667, which PercentileMs reports as its middle, 16.675. Negative times
  // count as 0, and the index is capped at the last bin.
  const auto bin = static_cast<std::size_t>(std::max(0.0, ms) / kBinMs);
  ++bins_[std::min(bin, kBins - 1)];
  ++frames_;
  maxMs_ = std::max(maxMs_, ms);
  allocations_ += allocations;
  mostAllocations_ = std::max(mostAllocations_, allocations);
  if (allocations > 0) ++framesAllocating_;
}

double FrameStats::PercentileMs(double p) const {
  if (frames_ == 0) return 0;
  // The rank is rounded up: p = 0.99 over 250 frames gives 247.5, so the 248th shortest frame. At
  // least 1, so p = 0 means the shortest frame's bin rather than an empty bin 0.
  const auto rank = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::ceil(p * static_cast<double>(frames_))));
  std::uint64_t below = 0;
  for (std::size_t i = 0; i < kBins; ++i) {
    below += bins_[i];
    if (below < rank) continue;
    // The last bin holds every longer frame too: only the longest is known.
    if (i == kBins - 1) return maxMs_;
    // The bin's middle, but never past the longest frame seen.
    return std::min((static_cast<double>(i) + 0.5) * kBinMs, maxMs_);
  }
  // Reached when the rank exceeds the frames counted, as with p above 1.
  return maxMs_;
}

double FrameStats::AllocationsPerFrame() const {
  return frames_ ? static_cast<double>(allocations_) / static_cast<double>(frames_) : 0;
}

std::string FrameStats::Json() const {
  JsonWriter json;
  json.BeginObject()
      .Field("frames", frames_)
      .Field("warmup_frames", kWarmupFrames)
      .Field("frame_ms_median", PercentileMs(0.5))
      .Field("frame_ms_p99", PercentileMs(0.99))
      .Field("frame_ms_max", maxMs_)
      .Field("allocations_counted", counter_ != nullptr);
  // Without a counter these fields are left out, so that a 0 in the report means measured and none
  // found.
  if (counter_) {
    json.Field("allocations_per_frame", AllocationsPerFrame())
        .Field("allocations_most_in_a_frame", static_cast<std::uint64_t>(mostAllocations_))
        .Field("frames_that_allocate", framesAllocating_);
  }
  json.Field("peak_rss_mb", PeakRssMb()).Field("startup_ms", startupMs_).Field("warmup_frame_ms_max", warmupMaxMs_);
  if (firstDrawnMs_ >= 0) json.Field("first_drawn_ms", firstDrawnMs_).Field("first_drawn_clock_us", static_cast<std::int64_t>(firstDrawnClockUs_));
  if (!drawPath_.empty()) json.Field("draw_path", drawPath_);
  json.EndObject();
  return json.Text() + "\n";
}

bool FrameStats::Write(const std::string& path) const {
  const std::string text = Json();
  return WriteAllBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace nf
