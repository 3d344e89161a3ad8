// Stepping in runs gives the same bits as the plain loop of float additions,
// through every binade the upgrade lines pass, ties and fixed points included.
#include "progression/float_steps.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace nf {
namespace {

struct Line {
  const char* name;
  float start;
  float step;
};

// The game's two upgrade lines (0.12 s down by 0.0018, 40 up by 0.8), then
// lines that cross zero, start on a binade edge and step by a tie's amount.
const Line kLines[] = {
    {"shot wait", 0.12f, -((0.12f - 0.03f) / 50.0f)},
    {"bullet speed", 40.0f, (80.0f - 40.0f) / 50.0f},
    {"across zero upwards", -3.0f, 0.1f},
    {"from a power of two", 1024.0f, -0.75f},
    {"a step of one and a half spacings", 1.0f, 1.5f * 1.1920929e-7f},
    {"from zero", 0.0f, 0.3f},
};

TEST(FloatSteps, RunsGiveThePlainLoopsBitsAtEveryCount) {
  for (const Line& line : kLines) {
    SCOPED_TRACE(line.name);
    float plain = line.start;
    // Every count at first, where the lines cross zero and the small binades;
    // then a sample all the way past the point where a step stops changing
    // anything (about 21 million steps for the bullet speed).
    for (std::int64_t count = 0; count <= 25'000'000; ++count) {
      const bool check = count <= 200'000 || count % 99'991 == 0;
      if (check) {
        ASSERT_EQ(RepeatedFloatSteps(line.start, line.step, count), plain) << "after " << count << " steps";
      }
      plain = plain + line.step;
    }
    EXPECT_EQ(RepeatedFloatSteps(line.start, line.step, INT_MAX), plain) << "past the fixed point it stays";
  }
}

}  // namespace
}  // namespace nf
