// What both outputs of DrawContext need alike: colours in SDL's bytes,
// play-field rectangles in the output's pixels, and the fingerprints that
// tell whether an image behind a kept upload has changed.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string_view>

#include "platform/draw_context.hpp"
#include "platform/math.hpp"
#include "platform/sprite.hpp"

namespace nf {

class Texture2D;

Uint8 Channel(float v);
SDL_Color ToSdl(Color c);

// Size, name, buffer address, version and a 5 x 5 grid of sampled pixels:
// cheap enough for every draw. Two sprites that agree on all of it (same name,
// size and samples) would share a texture; sprites made by code never do.
std::uint64_t Fingerprint(const std::uint8_t* rgba, int width, int height, std::string_view name,
                          std::uint64_t version);
std::uint64_t FingerprintOf(const Sprite& s);
std::uint64_t FingerprintOf(const Texture2D& t);

bool HasPixels(const Sprite& s);
bool HasPixels(const Texture2D& t);

// Play-field pixels (y up, from the viewport's bottom left) to the
// renderer's (y down, from the output's top left).
inline SDL_FRect ToOutput(ScreenRect r, ScreenRect viewport, Vec2 offset, int outputHeight) {
  return {viewport.x + r.x + offset.x, static_cast<float>(outputHeight) - (viewport.y + r.y + offset.y + r.h), r.w,
          r.h};
}

// Where the play field sits in the output and how far the image is shaken.
struct OutputPlace {
  ScreenRect viewport;
  Vec2 offset;
  int outputHeight = 0;
  SDL_FRect Map(ScreenRect r) const { return ToOutput(r, viewport, offset, outputHeight); }
};

// A text image `w` x `h` aligned in `rect` (horizontally by `align`,
// centred vertically) on whole pixels, which keep glyph edges sharp.
ScreenRect AlignedIn(ScreenRect rect, float w, float h, TextAlign align);

}  // namespace nf
