// The PNG encoder: every row filtered by its difference to the row above
// and deflated at zlib's fastest level. libpng's defaults (five filters
// tried on every row, then level 6) spent about five times as long on a
// frame for a file about a seventh smaller.
#include "platform/png_encoder.hpp"

#include <zlib.h>

#include <array>
#include <cstring>
#include <string_view>

namespace nf {
namespace {

constexpr int kBytesPerPixel = 4;
constexpr std::uint8_t kFilterUp = 2;
constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Opens a chunk: its length and type; CloseChunk adds the checksum.
std::size_t OpenChunk(std::vector<std::uint8_t>& out, std::string_view type, std::uint32_t length) {
  PutBigEndian(out, length);
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  return typeAt;
}

void CloseChunk(std::vector<std::uint8_t>& out, std::size_t typeAt) {
  const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
  PutBigEndian(out, static_cast<std::uint32_t>(crc));
}

void PutHeader(std::vector<std::uint8_t>& out, int width, int height) {
  const std::size_t at = OpenChunk(out, "IHDR", 13);
  PutBigEndian(out, static_cast<std::uint32_t>(width));
  PutBigEndian(out, static_cast<std::uint32_t>(height));
  // 8 bits a channel, RGBA, deflate, adaptive filtering, not interlaced.
  for (std::uint8_t b : {8, 6, 0, 0, 0}) out.push_back(b);
  CloseChunk(out, at);
}

// The image data, deflated straight into `out` behind the chunk's length
// and type, which are written once the length is known.
bool PutImageData(std::vector<std::uint8_t>& out, const std::uint8_t* rgba, int width, int height) {
  const std::size_t row = static_cast<std::size_t>(width) * kBytesPerPixel;
  z_stream z{};
  if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return false;
  const uLong bound = deflateBound(&z, static_cast<uLong>((row + 1) * static_cast<std::size_t>(height)));
  const std::size_t lengthAt = out.size();
  const std::size_t typeAt = OpenChunk(out, "IDAT", 0);
  const std::size_t dataAt = out.size();
  out.resize(dataAt + bound);
  z.next_out = out.data() + dataAt;
  z.avail_out = static_cast<uInt>(bound);
  std::vector<std::uint8_t> filtered(row + 1);
  filtered[0] = kFilterUp;
  int status = Z_OK;
  for (int y = 0; y < height && status == Z_OK; ++y) {
    const std::uint8_t* line = rgba + row * static_cast<std::size_t>(y);
    if (y == 0) {
      std::memcpy(filtered.data() + 1, line, row);
    } else {
      const std::uint8_t* above = line - row;
      for (std::size_t i = 0; i < row; ++i) filtered[i + 1] = static_cast<std::uint8_t>(line[i] - above[i]);
    }
    z.next_in = filtered.data();
    z.avail_in = static_cast<uInt>(filtered.size());
    status = deflate(&z, y + 1 == height ? Z_FINISH : Z_NO_FLUSH);
  }
  const bool done = status == Z_STREAM_END;
  const std::size_t length = z.total_out;
  deflateEnd(&z);
  if (!done) return false;
  out.resize(dataAt + length);
  for (std::size_t i = 0; i < 4; ++i) out[lengthAt + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
  CloseChunk(out, typeAt);
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodePngRgba(const std::uint8_t* rgba, int width, int height) {
  std::vector<std::uint8_t> png;
  if (width <= 0 || height <= 0) return png;
  png.insert(png.end(), kSignature.begin(), kSignature.end());
  PutHeader(png, width, height);
  if (!PutImageData(png, rgba, width, height)) return {};
  const std::size_t at = OpenChunk(png, "IEND", 0);
  CloseChunk(png, at);
  return png;
}

}  // namespace nf
