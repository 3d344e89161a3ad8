// The helpers both outputs of DrawContext share.
#include "platform/draw_shared.hpp"

#include <cassert>
#include <cmath>
#include <cstring>

#include "platform/texture.hpp"

namespace nf {

// Converts colours to bytes, checks and fingerprints images, and aligns text for both outputs.
// Channels are clamped before rounding, so 0.5 gives 128 and 1.7 gives 255. Fingerprint reads
// pixels without checking the buffer's size, so HasPixels must have accepted the image first.
Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); }

SDL_Color ToSdl(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

std::uint64_t Fingerprint(const std::uint8_t* rgba, int width, int height, std::string_view name,
                          std::uint64_t version) {
  constexpr int kGrid = 5;
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix(static_cast<std::uint64_t>(width));
  mix(static_cast<std::uint64_t>(height));
  // The address makes a reallocated buffer count as a changed image even if its pixels are the
  // same.
  mix(reinterpret_cast<std::uintptr_t>(rgba));
  mix(version);
  for (char c : name) mix(static_cast<unsigned char>(c));
  for (int gy = 0; gy < kGrid; ++gy) {
    // Samples sit mid-strip: a height of 100 gives rows 10, 30, 50, 70 and 90. The largest is 9/10
    // of the height, so it stays inside even for one row.
    const int y = (2 * gy + 1) * height / (2 * kGrid);
    for (int gx = 0; gx < kGrid; ++gx) {
      const int x = (2 * gx + 1) * width / (2 * kGrid);
      std::uint32_t px;
      std::memcpy(&px, rgba + (static_cast<std::size_t>(y) * width + x) * 4, sizeof px);
      mix(px);
    }
  }
  return h;
}

// With the version fixed at 0, an edit in place shows only if it touches a sampled pixel.
std::uint64_t FingerprintOf(const Sprite& s) { return Fingerprint(s.rgba.data(), s.width, s.height, s.name, 0); }

std::uint64_t FingerprintOf(const Texture2D& t) {
  return Fingerprint(t.Pixels().data(), t.Width(), t.Height(), {}, t.Version());
}

bool HasPixels(const Sprite& s) {
  const bool sized = s.width > 0 && s.height > 0;
  assert((!sized || s.rgba.size() >= static_cast<std::size_t>(s.width) * s.height * 4) &&
         "Sprite: rgba must hold width * height pixels (use Sprite::Make)");
  return sized && s.rgba.size() >= static_cast<std::size_t>(s.width) * s.height * 4;
}

bool HasPixels(const Texture2D& t) {
  const std::size_t bytes = static_cast<std::size_t>(t.Width()) * t.Height() * 4;
  return t.Width() > 0 && t.Height() > 0 && t.Pixels().size() >= bytes;
}

ScreenRect AlignedIn(ScreenRect rect, float w, float h, TextAlign align) {
  // Indexed by TextAlign, so the order must stay Left, Center, Right. Text 51 wide in a rectangle
  // at 100, 200 wide, starts at 100, 175 (from 174.5) or 249.
  const float xs[] = {rect.x, rect.x + (rect.w - w) * 0.5f, rect.x + rect.w - w};
  return {std::round(xs[static_cast<int>(align)]), std::round(rect.y + (rect.h - h) * 0.5f), w, h};
}

}  // namespace nf
