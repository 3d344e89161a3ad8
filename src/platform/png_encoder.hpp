// PNG encoding of RGBA pixels, made for speed: a screenshot is saved in the
// middle of play (the lost moment) and at the end of every scripted run.
#pragma once
#include <cstdint>
#include <vector>

namespace nf {

// Straight-alpha R G B A bytes, rows `width` * 4 bytes apart, top row first,
// as a complete PNG file; empty when the size is empty or compression failed.
std::vector<std::uint8_t> EncodePngRgba(const std::uint8_t* rgba, int width, int height);

}  // namespace nf
