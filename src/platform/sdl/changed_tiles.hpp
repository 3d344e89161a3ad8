// Where two frames of the same size differ, as runs of square tiles: what a
// window needs to be sent again when it already shows the older frame.
#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nf {

// Tiles small enough that a twinkling star sends little more than itself,
// large enough that a frame has a few hundred of them to list.
constexpr int kTileSide = 32;

struct PixelRows {
  const std::uint8_t* pixels;
  int pitch;  // bytes from one row to the next
};

// Appends to `out` (cleared first) one rectangle per run of side-by-side
// changed tiles in each row of tiles, in frame pixels, cut at the frame's
// edges. Both frames are 32-bit pixels, `width` x `height`. With `drawn`
// (one byte per tile, rows of tiles top down), only tiles marked there are
// compared: the others are known to be unchanged.
void ChangedTiles(PixelRows now, PixelRows before, int width, int height, std::vector<SDL_Rect>& out,
                  const std::uint8_t* drawn = nullptr);

// Tiles across and down a frame of `width` x `height`.
int TilesAcross(int width);
int TilesDown(int height);

// Enough room for every tile of a frame, so that listing them never allocates.
std::size_t MaxTileRuns(int width, int height);

}  // namespace nf
