// The PNG decoder: chunks walked and checked, the image data inflated in one
// go, each row unfiltered against the one above and widened to RGBA.
#include "platform/png_decoder.hpp"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace nf {
namespace {

// Reads an 8-bit, non-interlaced PNG from memory into RGBA pixels, giving up at the first thing
// that does not fit. ChunkReader hands out chunks in file order; the first must be the header,
// whose size and channel count fix every later buffer size. Palette and transparency chunks fill
// one Palette, while image data pieces are joined into a single zlib stream. Only after the end
// chunk is that stream inflated and rebuilt from the top row down, since each row needs the
// finished one above it.
constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Far above any screen; a damaged header cannot ask for gigabytes.
constexpr std::uint32_t kMaxSide = 16384;

enum ColourType : std::uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

struct Header {
  std::uint32_t width = 0, height = 0;
  std::uint8_t colour = 0;
  int channels = 0;
};

// Channels of each colour type; 0 for a type there is not.
int ChannelsOf(std::uint8_t colour) {
  // Indexed by the colour type itself, so the unused types 1 and 5 give 0, which ReadHeader
  // refuses.
  constexpr int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
  return colour < std::size(kChannels) ? kChannels[colour] : 0;
}

std::uint32_t BigEndian(const std::uint8_t* p) {
  // Each byte is widened before its shift, because a plain byte would become a signed int and a
  // high one shifted by 24 would reach the sign bit. The bytes 0, 0, 1, 2 give 258.
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

struct Chunk {
  std::string_view type;
  const std::uint8_t* data = nullptr;
  std::uint32_t length = 0;
};

// The chunks of a file in order, each checked against its checksum.
class ChunkReader {
 public:
  // Keeps a reference, and chunks point into the same bytes, so the vector must outlive both and
  // stay unchanged.
  explicit ChunkReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  bool SignatureOk() const {
    return bytes_.size() >= kSignature.size() && std::memcmp(bytes_.data(), kSignature.data(), kSignature.size()) == 0;
  }
  bool Next(Chunk& chunk) {
    // Twelve bytes are the length, type and checksum that even an empty chunk has. The subtraction
    // cannot wrap once SignatureOk has held, since reading starts just past the signature.
    if (bytes_.size() - at_ < 12) return false;
    const std::uint8_t* p = bytes_.data() + at_;
    const std::uint32_t length = BigEndian(p);
    // Compared against what is left rather than added to the position, so a huge length cannot
    // overflow its way past the check.
    if (length > bytes_.size() - at_ - 12) return false;
    // The checksum covers the four type bytes and the data, but not the length.
    const uLong crc = crc32(0L, p + 4, static_cast<uInt>(length + 4));
    if (crc != BigEndian(p + 8 + length)) return false;
    chunk = {std::string_view(reinterpret_cast<const char*>(p + 4), 4), p + 8, length};
    at_ += 12 + std::size_t{length};
    return true;
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = kSignature.size();
};

bool ReadHeader(const Chunk& c, Header& h) {
  if (c.type != "IHDR" || c.length != 13) return false;
  h.width = BigEndian(c.data);
  h.height = BigEndian(c.data + 4);
  const std::uint8_t depth = c.data[8];
  h.colour = c.data[9];
  h.channels = ChannelsOf(h.colour);
  const bool plain = c.data[10] == 0 && c.data[11] == 0 && c.data[12] == 0;  // deflate, adaptive, not interlaced
  return depth == 8 && h.channels > 0 && plain && h.width > 0 && h.height > 0 && h.width <= kMaxSide &&
         h.height <= kMaxSide;
}

int Paeth(int a, int b, int c) {
  // With a = 50, b = 60 and c = 55, p is 55: the distances are 5, 5 and 0, so c is returned. Ties
  // go to a, then b, an order the format fixes.
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undoes one row's filter in place; `above` is all zeros for the top row.
bool Unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* above, std::size_t length, int bpp) {
  const auto step = static_cast<std::size_t>(bpp);
  for (std::size_t i = 0; i < length; ++i) {
    // The bytes to the left are already restored, as the filter needs, so the loop must run
    // forwards. The first pixel has no left neighbour and takes 0.
    const int left = i >= step ? row[i - step] : 0;
    const int up = above[i];
    const int upLeft = i >= step ? above[i - step] : 0;
    int predicted = 0;
    switch (filter) {
      case 0:
        predicted = 0;
        break;
      case 1:
        predicted = left;
        break;
      case 2:
        predicted = up;
        break;
      case 3:
        predicted = (left + up) / 2;
        break;
      case 4:
        predicted = Paeth(left, up, upLeft);
        break;
      default:
        return false;
    }
    // The sum wraps at 256, mirroring the encoder's subtraction: 250 + 10 gives 4.
    row[i] = static_cast<std::uint8_t>(row[i] + predicted);
  }
  return true;
}

// Palette entries (RGB) and their alphas (from tRNS, 255 past its end).
struct Palette {
  std::array<std::uint8_t, 256 * 4> rgba{};
  std::size_t entries = 0;
};

// Expects an unfiltered row without its filter byte, and room for width * 4 bytes in `out`.
void WidenRow(const Header& h, const Palette& palette, const std::uint8_t* row, std::uint8_t* out) {
  for (std::uint32_t x = 0; x < h.width; ++x, out += 4) {
    const std::uint8_t* p = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(h.channels);
    switch (h.colour) {
      case kGrey:
        out[0] = out[1] = out[2] = p[0], out[3] = 255;
        break;
      case kGreyAlpha:
        out[0] = out[1] = out[2] = p[0], out[3] = p[1];
        break;
      case kRgb:
        std::memcpy(out, p, 3), out[3] = 255;
        break;
      case kPalette:
        std::memcpy(out, &palette.rgba[std::size_t{p[0]} * 4], 4);
        break;
      // Only RGBA gets here, as ReadHeader lets no other colour type through.
      default:
        std::memcpy(out, p, 4);
        break;
    }
  }
}

bool ReadPalette(const Chunk& c, Palette& palette) {
  if (c.length % 3 != 0 || c.length / 3 > 256) return false;
  palette.entries = c.length / 3;
  for (std::size_t i = 0; i < palette.entries; ++i) {
    std::memcpy(&palette.rgba[i * 4], c.data + i * 3, 3);
    // Opaque until a transparency chunk says otherwise.
    palette.rgba[i * 4 + 3] = 255;
  }
  return true;
}

void ReadTransparency(const Chunk& c, Palette& palette) {
  // Bounded by the entries read so far, so alphas take effect only after the palette; extra ones
  // are ignored.
  for (std::size_t i = 0; i < c.length && i < palette.entries; ++i) palette.rgba[i * 4 + 3] = c.data[i];
}

bool Inflate(const std::vector<std::uint8_t>& deflated, std::vector<std::uint8_t>& raw) {
  uLongf length = static_cast<uLongf>(raw.size());
  const int status = uncompress(raw.data(), &length, deflated.data(), static_cast<uLong>(deflated.size()));
  // The stream must fill `raw` exactly: too much data fails in zlib, too little leaves `length`
  // short.
  return status == Z_OK && length == raw.size();
}

// Every row unfiltered and widened; the palette is checked against the pixels.
bool Reconstruct(const Header& h, const Palette& palette, std::vector<std::uint8_t>& raw, DecodedImage& out) {
  if (h.colour == kPalette && palette.entries == 0) return false;
  const std::size_t row = static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.channels);
  const std::vector<std::uint8_t> zeros(row, 0);
  out.width = static_cast<int>(h.width);
  out.height = static_cast<int>(h.height);
  out.rgba.resize(static_cast<std::size_t>(h.width) * h.height * 4);
  for (std::uint32_t y = 0; y < h.height; ++y) {
    // Each row is stored behind one filter byte. For 2 RGB pixels `row` is 6, so row 1 starts at
    // offset 7, and `line - row` is offset 1, the first pixel byte of row 0.
    std::uint8_t* line = raw.data() + y * (row + 1);
    const std::uint8_t* above = y == 0 ? zeros.data() : line - row;
    if (!Unfilter(line[0], line + 1, above, row, h.channels)) return false;
    if (h.colour == kPalette) {
      for (std::size_t i = 1; i <= row; ++i) {
        // Checked after unfiltering, when the bytes are real palette indices, and before WidenRow
        // looks them up.
        if (line[i] >= palette.entries) return false;
      }
    }
    WidenRow(h, palette, line + 1, out.rgba.data() + static_cast<std::size_t>(y) * h.width * 4);
  }
  return true;
}

}  // namespace

bool DecodePng(const std::vector<std::uint8_t>& bytes, DecodedImage& out) {
  ChunkReader reader(bytes);
  Chunk chunk;
  Header header;
  // The order matters: the signature is checked before Next reads past it, and the header must be
  // the first chunk.
  if (!reader.SignatureOk() || !reader.Next(chunk) || !ReadHeader(chunk, header)) return false;
  Palette palette;
  std::vector<std::uint8_t> deflated;
  bool ended = false;
  while (!ended && reader.Next(chunk)) {
    if (chunk.type == "IDAT") {
      // One zlib stream may be split across several chunks at any byte, so the pieces are joined
      // before inflating.
      deflated.insert(deflated.end(), chunk.data, chunk.data + chunk.length);
    } else if (chunk.type == "PLTE") {
      if (!ReadPalette(chunk, palette)) return false;
    } else if (chunk.type == "tRNS") {
      ReadTransparency(chunk, palette);
    } else if (chunk.type == "IEND") {
      // Next also returns false on a cut or damaged chunk, so this flag alone tells a complete
      // file from a broken one.
      ended = true;
    } else if ((chunk.type[0] & 0x20) == 0) {
      return false;  // a critical chunk this decoder does not know
    }
  }
  if (!ended || deflated.empty()) return false;
  const std::size_t row = static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.channels);
  // One extra byte a row holds its filter: 2 by 3 RGB pixels need (6 + 1) * 3 = 21 bytes.
  std::vector<std::uint8_t> raw((row + 1) * header.height);
  return Inflate(deflated, raw) && Reconstruct(header, palette, raw, out);
}

}  // namespace nf
