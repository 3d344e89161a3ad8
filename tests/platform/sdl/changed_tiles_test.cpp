// Tests of the changed-tile finder: which runs of tiles a window must be sent
// again when a frame differs from the one it shows.
#include "platform/sdl/changed_tiles.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace nf {
namespace {

// Two frames of one size, 32-bit pixels; the later one changes pixel by pixel.
struct FramePair {
  int width, height;
  std::vector<std::uint32_t> before, now;
  FramePair(int w, int h) : width(w), height(h), before(static_cast<std::size_t>(w) * h, 0x11223344u), now(before) {}
  void Change(int x, int y) { now[static_cast<std::size_t>(y) * width + x] ^= 0x00000100u; }
  std::vector<SDL_Rect> Changed(const std::uint8_t* drawn = nullptr) const {
    std::vector<SDL_Rect> out;
    const int pitch = width * 4;
    ChangedTiles({reinterpret_cast<const std::uint8_t*>(now.data()), pitch},
                 {reinterpret_cast<const std::uint8_t*>(before.data()), pitch}, width, height, out, drawn);
    return out;
  }
};

std::string Describe(const std::vector<SDL_Rect>& rects) {
  std::string s;
  for (const SDL_Rect& r : rects) {
    s += std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h) + "; ";
  }
  return s;
}

TEST(ChangedTilesTest, ListsEachRunOfChangedTilesCutAtTheFrameEdges) {
  struct Point {
    int x, y;
  };
  struct Case {
    const char* name;
    std::vector<Point> changes;
    const char* expected;
  };
  const Case cases[] = {
      {"nothing changed", {}, ""},
      {"the first pixel", {{0, 0}}, "0,0 32x32; "},
      {"the last pixel of a tile", {{31, 31}}, "0,0 32x32; "},
      {"the first pixel of the next tile", {{32, 0}}, "32,0 32x32; "},
      {"two tiles side by side are one run", {{31, 5}, {32, 9}}, "0,0 64x32; "},
      {"a gap splits runs", {{0, 0}, {64, 0}}, "0,0 32x32; 64,0 32x32; "},
      {"rows of tiles stay apart", {{0, 31}, {0, 32}}, "0,0 32x32; 0,32 32x32; "},
      {"the partial tiles at the right and the bottom", {{99, 69}}, "96,64 4x6; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FramePair frames(100, 70);
    for (const Point& p : c.changes) frames.Change(p.x, p.y);
    EXPECT_EQ(Describe(frames.Changed()), c.expected);
  }
}

// Tiles the canvas did not draw into are not even looked at; those it drew
// into are listed only where their pixels changed.
TEST(ChangedTilesTest, OnlyTheDrawnTilesAreCompared) {
  FramePair frames(100, 70);  // 4 x 3 tiles
  std::vector<std::uint8_t> drawn(TilesAcross(100) * TilesDown(70), 0);
  drawn[1] = 1;                 // the second tile of the top row
  drawn[2 * 4 + 3] = 1;         // the partial tile at the bottom right
  frames.Change(5, 5);          // not drawn: taken as unchanged
  frames.Change(40, 10);        // drawn and changed
  EXPECT_EQ(Describe(frames.Changed(drawn.data())), "32,0 32x32; ");
  frames.Change(99, 69);
  EXPECT_EQ(Describe(frames.Changed(drawn.data())), "32,0 32x32; 96,64 4x6; ");
  EXPECT_EQ(Describe(frames.Changed()), "0,0 64x32; 96,64 4x6; ") << "without the list, every tile";
}

TEST(ChangedTilesTest, RowsAreComparedThroughTheirPitch) {
  // The newer frame sits in a wider buffer, as a surface's rows may.
  const int width = 40, height = 40, widePitch = 64 * 4;
  std::vector<std::uint32_t> before(static_cast<std::size_t>(width) * height, 7u);
  std::vector<std::uint32_t> now(static_cast<std::size_t>(64) * height, 7u);
  for (int y = 0; y < height; ++y) now[static_cast<std::size_t>(y) * 64 + 50] = 9u;  // past the frame's width
  std::vector<SDL_Rect> out;
  ChangedTiles({reinterpret_cast<const std::uint8_t*>(now.data()), widePitch},
               {reinterpret_cast<const std::uint8_t*>(before.data()), width * 4}, width, height, out);
  EXPECT_EQ(Describe(out), "");
  now[static_cast<std::size_t>(39) * 64 + 39] = 9u;
  ChangedTiles({reinterpret_cast<const std::uint8_t*>(now.data()), widePitch},
               {reinterpret_cast<const std::uint8_t*>(before.data()), width * 4}, width, height, out);
  EXPECT_EQ(Describe(out), "32,32 8x8; ");
}

TEST(ChangedTilesTest, EveryOtherTileChangedFitsTheRoomMade) {
  FramePair frames(540, 960);
  for (int y = 0; y < frames.height; y += 32) {
    for (int x = 0; x < frames.width; x += 64) frames.Change(x, y);
  }
  const std::vector<SDL_Rect> out = frames.Changed();
  EXPECT_EQ(out.size(), MaxTileRuns(540, 960));
}

}  // namespace
}  // namespace nf
