// PNG decoding into RGBA pixels with zlib, which the game links for its own
// encoder anyway: the one image it reads back is the screenshot it wrote.
#pragma once
#include <cstdint>
#include <vector>

namespace nf {

struct DecodedImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // straight alpha, rows width * 4 bytes apart, top row first
};

// Any PNG of 8 bits a channel that is not interlaced: grey, grey with alpha,
// RGB, RGBA and palettes (with their tRNS alphas). False for anything else,
// truncated or damaged bytes included; `out` is then not to be used.
bool DecodePng(const std::vector<std::uint8_t>& bytes, DecodedImage& out);

}  // namespace nf
