// The --frame-stats figures: percentiles from the histogram, the warm-up left
// out, allocations per frame, and the file the game writes.
#include "app/frame_stats.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace nf {
namespace {

// Feeds FrameStats known frame times and allocation counts, then checks its figures and its JSON
// text against values worked out by hand. Frames go in by two routes: Record takes a duration
// directly, while BeginFrame and EndFrame bracket a frame and rely on the counter given to the
// constructor. That counter is one running total kept in fakeAllocations, so the test that uses it
// sets it to zero first.
std::size_t fakeAllocations = 0;
std::size_t FakeCounter() { return fakeAllocations; }

struct PercentileCase {
  const char* name;
  std::vector<double> frames;  // ms
  double median, p99, max;
};

TEST(FrameStatsTest, MedianP99AndMaxOfTheRecordedFrames) {
  std::vector<double> mostlyOne(98, 1.0);
  mostlyOne.push_back(5.0);
  mostlyOne.push_back(40.0);
  // Expected values such as 1.005 are the middles of bins 0.01 ms wide: 1.0 falls in the bin from
  // 1.00 to 1.01. Of the 100 frames in the first case the 99th shortest is the 5.0 one, so p99 is
  // 5.005 and 40.0 shows only in the maximum. For 2.001 the middle would be 2.005, longer than any
  // frame recorded, so the longest frame is expected instead.
  const PercentileCase cases[] = {
      {"one frame in a hundred is slow", mostlyOne, 1.005, 5.005, 40.0},
      {"a frame past the last bin is its own length", {300.0}, 300.0, 300.0, 300.0},
      {"a bin's middle is never past the longest frame", {2.001, 2.001}, 2.001, 2.001, 2.001},
      {"nothing recorded", {}, 0, 0, 0},
  };
  for (const PercentileCase& c : cases) {
    SCOPED_TRACE(c.name);
    FrameStats stats;
    for (double ms : c.frames) stats.Record(ms, 0);
    EXPECT_EQ(stats.Frames(), c.frames.size());
    EXPECT_NEAR(stats.PercentileMs(0.5), c.median, 1e-9);
    EXPECT_NEAR(stats.PercentileMs(0.99), c.p99, 1e-9);
    EXPECT_NEAR(stats.MaxMs(), c.max, 1e-9);
  }
}

TEST(FrameStatsTest, WarmUpFramesAreLeftOutAndSteadyAllocationsCounted) {
  fakeAllocations = 0;
  FrameStats stats(&FakeCounter);
  constexpr std::uint64_t kSteady = 10;
  for (std::uint64_t i = 0; i < FrameStats::kWarmupFrames + kSteady; ++i) {
    stats.BeginFrame();
    // The warm-up fills caches; steady play allocates two a frame here.
    fakeAllocations += i < FrameStats::kWarmupFrames ? 100 : 2;
    stats.EndFrame();
    fakeAllocations += 7;  // between frames: no frame's
  }
  EXPECT_EQ(stats.Frames(), kSteady);
  // Counting the 7 between frames as well would give 9, and letting in warm-up frames at 100 each
  // would raise the mean further.
  EXPECT_DOUBLE_EQ(stats.AllocationsPerFrame(), 2.0);
  const std::string json = stats.Json();
  EXPECT_NE(json.find("\"frames\":10,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"allocations_counted\":true,\"allocations_per_frame\":2,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"allocations_most_in_a_frame\":2,\"frames_that_allocate\":10,"), std::string::npos) << json;
}

TEST(FrameStatsTest, WithoutACounterTheFileSaysAllocationsWereNotCounted) {
  FrameStats stats;
  stats.Record(1.5, 0);
  stats.SetDrawPath("canvas");
  const std::string json = stats.Json();
  // The bin's middle, 1.505, is held down to the longest frame, 1.5.
  EXPECT_NE(json.find("\"frame_ms_median\":1.5,"), std::string::npos) << json;
  // Both fields stand in one search text, which proves that no allocation figure comes between
  // them.
  EXPECT_NE(json.find("\"allocations_counted\":false,\"peak_rss_mb\":"), std::string::npos) << json;
  EXPECT_EQ(json.find("allocations_per_frame"), std::string::npos) << json;
  EXPECT_NE(json.find("\"draw_path\":\"canvas\"}"), std::string::npos) << json;
  EXPECT_FALSE(stats.Write("/nonexistent-folder/stats.json"));
}

// The start-up bench reads the steady clock's time of the first drawn frame
// against its own clock at the spawn: a later frame must not move it.
TEST(FrameStatsTest, TheFirstDrawnFrameIsTimedOnceOnTheSteadyClock) {
  FrameStats stats;
  EXPECT_EQ(stats.Json().find("first_drawn"), std::string::npos) << "nothing drawn, no figure";
  const auto clockUs = [] {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  const long long before = clockUs();
  stats.FirstFrameDrawn();
  const long long after = clockUs();
  // The pause puts the second call well past `after`, so a clock reading overwritten by it would
  // fail the upper bound below.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  stats.FirstFrameDrawn();
  const std::string json = stats.Json();
  constexpr std::string_view kField = "\"first_drawn_clock_us\":";
  const std::size_t at = json.find(kField);
  ASSERT_NE(at, std::string::npos) << json;
  const long long drawn = std::strtoll(json.c_str() + at + kField.size(), nullptr, 10);
  EXPECT_GE(drawn, before) << json << ": to the microsecond";
  EXPECT_LE(drawn, after) << json << ": the second frame drawn is not the first";
  EXPECT_NE(json.find("\"first_drawn_ms\":"), std::string::npos) << json;
}

}  // namespace
}  // namespace nf
