// The balls' colours: eight hues, each a clear step lighter or darker than
// the others (CIE lightness from about 44 to 90, at least 5 apart).
#include "scenes/art/art.hpp"

namespace nf::art {

std::vector<Color> BallPalette() {
  // Neighbours in the list differ most, should a spawner walk it in order.
  return {
      Color::Rgb(0xf02e3e),  // red, L* 53
      Color::Rgb(0xffe14d),  // yellow, L* 90
      Color::Rgb(0x448aff),  // blue, L* 59
      Color::Rgb(0x6edb3a),  // green, L* 79
      Color::Rgb(0x8234f0),  // violet, L* 44
      Color::Rgb(0x3feada),  // cyan, L* 84
      Color::Rgb(0xff5fa8),  // pink, L* 64
      Color::Rgb(0xff9a1f),  // orange, L* 73
  };
}

}  // namespace nf::art
