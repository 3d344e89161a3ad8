// Changed tiles: a row of tiles is compared row by row of pixels, a whole
// pixel row at once first, since most rows of a nearly still frame are equal.
#include "platform/sdl/changed_tiles.hpp"

#include <algorithm>
#include <cstring>

namespace nf {
namespace {

constexpr int kBytesPerPixel = 4;
// More tiles across than any window has.
constexpr int kMaxTilesAcross = 512;

// Marks in `changed` the tiles across whose pixels differ in rows [y0, y1),
// looking only at those marked in `drawn` (every one without it).
void MarkBand(PixelRows now, PixelRows before, int width, int y0, int y1, const std::uint8_t* drawn, bool* changed) {
  const int across = TilesAcross(width);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * kBytesPerPixel;
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* a = now.pixels + static_cast<std::ptrdiff_t>(y) * now.pitch;
    const std::uint8_t* b = before.pixels + static_cast<std::ptrdiff_t>(y) * before.pitch;
    if (!drawn && std::memcmp(a, b, rowBytes) == 0) continue;
    for (int t = 0; t < across; ++t) {
      if (changed[t] || (drawn && !drawn[t])) continue;
      const int x = t * kTileSide, w = std::min(kTileSide, width - x);
      const std::size_t at = static_cast<std::size_t>(x) * kBytesPerPixel;
      changed[t] = std::memcmp(a + at, b + at, static_cast<std::size_t>(w) * kBytesPerPixel) != 0;
    }
  }
}

}  // namespace

int TilesAcross(int width) { return (std::max(width, 0) + kTileSide - 1) / kTileSide; }

int TilesDown(int height) { return (std::max(height, 0) + kTileSide - 1) / kTileSide; }

std::size_t MaxTileRuns(int width, int height) {
  const int across = TilesAcross(width), down = TilesDown(height);
  // Runs alternate with gaps, so a row of tiles holds at most half of them, rounded up.
  return static_cast<std::size_t>((across + 1) / 2) * static_cast<std::size_t>(down);
}

void ChangedTiles(PixelRows now, PixelRows before, int width, int height, std::vector<SDL_Rect>& out,
                  const std::uint8_t* drawn) {
  out.clear();
  if (width <= 0 || height <= 0) return;
  if (width > kMaxTilesAcross * kTileSide) {
    out.push_back({0, 0, width, height});  // wider than any screen: all of it, unlisted
    return;
  }
  const int across = TilesAcross(width);
  bool changed[kMaxTilesAcross];
  for (int y0 = 0; y0 < height; y0 += kTileSide) {
    const int y1 = std::min(height, y0 + kTileSide);
    std::fill(changed, changed + across, false);
    const std::uint8_t* band = drawn ? drawn + static_cast<std::ptrdiff_t>(y0 / kTileSide) * across : nullptr;
    if (band && std::find(band, band + across, std::uint8_t{1}) == band + across) continue;
    MarkBand(now, before, width, y0, y1, band, changed);
    for (int t = 0; t < across;) {
      if (!changed[t]) {
        ++t;
        continue;
      }
      const int first = t;
      while (t < across && changed[t]) ++t;
      const int x0 = first * kTileSide, x1 = std::min(width, t * kTileSide);
      out.push_back({x0, y0, x1 - x0, y1 - y0});
    }
  }
}

}  // namespace nf
