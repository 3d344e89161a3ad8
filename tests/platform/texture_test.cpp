// Tests for Texture2D: PNG round trips, decoding images written in every
// colour type and filter, and bytes that are not an image.
#include "platform/texture.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.hpp"

namespace nf {
namespace {

namespace fs = std::filesystem;

struct Rgba {
  uint8_t r, g, b, a;
};

// 3 x 2, every pixel different, with half and fully transparent ones whose
// colour must still survive (PNG stores straight, not premultiplied, alpha).
constexpr int kWidth = 3;
constexpr int kHeight = 2;
// Stored as [y][x], so pixel i in reading order is kImage[i / kWidth][i % kWidth]. The palette
// tests below use that same order, 0 to 5, as their index.
constexpr Rgba kImage[kHeight][kWidth] = {
    {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}},
    {{255, 255, 255, 255}, {10, 20, 30, 255}, {200, 100, 50, 1}},
};

// Fills the buffer through the mutable Pixels() reference, four bytes a pixel, row after row.
// Pixel (1, 1) starts at (1 * 3 + 1) * 4 = 16. Writes made this way go past the texture's own
// methods, hence the MarkDirty() once they are done.
Texture2D MakeTexture() {
  Texture2D texture(kWidth, kHeight);
  std::vector<uint8_t>& pixels = texture.Pixels();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Rgba& p = kImage[y][x];
      const size_t at = static_cast<size_t>(y * kWidth + x) * 4;
      pixels[at] = p.r;
      pixels[at + 1] = p.g;
      pixels[at + 2] = p.b;
      pixels[at + 3] = p.a;
    }
  }
  texture.MarkDirty();
  return texture;
}

// Does no bounds check, so callers must have established the texture's size first.
Rgba PixelAt(const Texture2D& texture, int x, int y) {
  const size_t at = static_cast<size_t>(y * texture.Width() + x) * 4;
  const std::vector<uint8_t>& p = texture.Pixels();
  return {p[at], p[at + 1], p[at + 2], p[at + 3]};
}

// The channels are cast to int for the message because a uint8_t streams as a character, not as a
// number.
void ExpectPixel(const Texture2D& texture, int x, int y, Rgba want) {
  const Rgba got = PixelAt(texture, x, y);
  EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b && got.a == want.a)
      << "pixel (" << x << ", " << y << ") is " << int(got.r) << " " << int(got.g) << " " << int(got.b) << " "
      << int(got.a) << ", want " << int(want.r) << " " << int(want.g) << " " << int(want.b) << " " << int(want.a);
}

class TextureTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "/texture-test-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs the string's mutable buffer, and dir_ may
    // only be taken from the pattern afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string dir_;
};

TEST_F(TextureTest, PngRoundTripKeepsSizeAndEveryPixel) {
  const Texture2D source = MakeTexture();
  const std::vector<uint8_t> png = source.EncodePng();
  // Must be an ASSERT: the next line reads eight bytes from the start.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::string(png.begin(), png.begin() + 8), "\x89PNG\r\n\x1a\n");

  // Starts at 1 x 1 so that a match in size can only come from the decoded header.
  Texture2D decoded(1, 1);
  const uint64_t version = decoded.Version();
  ASSERT_TRUE(decoded.LoadImage(png));
  EXPECT_EQ(decoded.Width(), kWidth);
  EXPECT_EQ(decoded.Height(), kHeight);
  EXPECT_EQ(decoded.Pixels(), source.Pixels());
  EXPECT_GT(decoded.Version(), version) << "a renderer must see the new pixels";
}

// A frame-sized image of noise, which deflate cannot shrink, must still fit
// the encoder's one output buffer; every row differs from the one above it.
TEST_F(TextureTest, PngRoundTripOfAnIncompressibleFrameKeepsEveryPixel) {
  Texture2D source(540, 960);
  // A linear congruential generator with a fixed seed, so each run encodes the same 540 * 960 * 4
  // = 2,073,600 bytes. The multiplication wraps modulo 2^32 by design, and the top byte is taken
  // because the low bits of such a generator repeat after short periods.
  std::uint32_t state = 12345;
  for (uint8_t& byte : source.Pixels()) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(state >> 24);
  }
  Texture2D decoded(1, 1);
  ASSERT_TRUE(decoded.LoadImage(source.EncodePng()));
  EXPECT_EQ(decoded.Width(), 540);
  EXPECT_EQ(decoded.Height(), 960);
  EXPECT_TRUE(decoded.Pixels() == source.Pixels());
}

// PNG files as another encoder may write them: any colour type, a chosen
// filter on each row, the image data split over two chunks, a palette.
class PngWriter {
 public:
  // The values 0 to 4 are the filter bytes PNG puts before each row. Filtered() writes them out
  // unchanged and Predict() uses them as an array index, so the order must stay as it is.
  enum Filter : uint8_t { kNone, kSub, kUp, kAverage, kPaeth };

  // `rows` of raw samples, `channels` a pixel, filtered row by row.
  static std::vector<uint8_t> Write(uint8_t colour, int channels, const std::vector<std::vector<uint8_t>>& rows,
                                    const std::vector<Filter>& filters,
                                    const std::vector<std::vector<uint8_t>>& extraChunks = {}) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Rows hold samples, not pixels: 12 samples at 4 channels make a width of 3.
    const auto width = static_cast<uint32_t>(rows[0].size() / static_cast<size_t>(channels));
    std::vector<uint8_t> header;
    Put32(header, width);
    Put32(header, static_cast<uint32_t>(rows.size()));
    // Bit depth 8 and the colour type, then compression method 0, filter method 0 and no
    // interlacing.
    header.insert(header.end(), {8, colour, 0, 0, 0});
    PutChunk(png, "IHDR", header);
    for (const auto& chunk : extraChunks)
      PutChunk(png, std::string(chunk.begin(), chunk.begin() + 4), {chunk.begin() + 4, chunk.end()});
    const std::vector<uint8_t> deflated = Deflate(Filtered(rows, filters, channels));
    // The cut falls at an arbitrary byte of a single zlib stream, so a decoder has to join the
    // IDAT chunks before inflating them.
    const auto half = static_cast<long>(deflated.size() / 2);
    PutChunk(png, "IDAT", {deflated.begin(), deflated.begin() + half});
    PutChunk(png, "IDAT", {deflated.begin() + half, deflated.end()});
    PutChunk(png, "IEND", {});
    return png;
  }

  static void PutChunk(std::vector<uint8_t>& png, const std::string& type, const std::vector<uint8_t>& data) {
    Put32(png, static_cast<uint32_t>(data.size()));
    // Taken after the length is written, because the checksum covers the type and data but not the
    // length field.
    const size_t at = png.size();
    png.insert(png.end(), type.begin(), type.end());
    png.insert(png.end(), data.begin(), data.end());
    Put32(png, static_cast<uint32_t>(crc32(0L, png.data() + at, static_cast<uInt>(png.size() - at))));
  }

 private:
  static void Put32(std::vector<uint8_t>& out, uint32_t v) {
    // Most significant byte first, as PNG stores its integers: 0x01020304 becomes 1, 2, 3, 4.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
  }

  // Works out all five predictions and picks one by filter. The arithmetic is in int, so an
  // average of 200 and 100 is 150 and does not wrap. Paeth takes the neighbour closest to left +
  // up - upLeft, with ties going to left, then up: for 10, 20 and 15 the estimate is 15, which is
  // upLeft itself.
  static int Predict(Filter f, int left, int up, int upLeft) {
    const int p = left + up - upLeft;
    const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
    const int paeth = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
    const int predicted[] = {0, left, up, (left + up) / 2, paeth};
    return predicted[f];
  }

  // Predicts from the raw samples, not the filtered ones, since a decoder has restored those
  // neighbours by the time it needs them. Each row gains one leading filter byte, so 3 x 2 RGBA
  // becomes 2 * (1 + 12) = 26 bytes.
  static std::vector<uint8_t> Filtered(const std::vector<std::vector<uint8_t>>& rows,
                                       const std::vector<Filter>& filters, int channels) {
    std::vector<uint8_t> out;
    // PNG treats the row above the first, like the pixel left of a row's start, as zero.
    const std::vector<uint8_t> zeros(rows[0].size(), 0);
    for (size_t y = 0; y < rows.size(); ++y) {
      const std::vector<uint8_t>& row = rows[y];
      const std::vector<uint8_t>& above = y == 0 ? zeros : rows[y - 1];
      out.push_back(filters[y]);
      for (size_t i = 0; i < row.size(); ++i) {
        // The left neighbour is the same channel of the previous pixel, `channels` bytes back, so
        // a row's first pixel has none.
        const bool first = i < static_cast<size_t>(channels);
        const int left = first ? 0 : row[i - static_cast<size_t>(channels)];
        const int upLeft = first ? 0 : above[i - static_cast<size_t>(channels)];
        // The difference is kept modulo 256. A sample of 5 predicted as 250 is stored as 11, and
        // 11 + 250 = 261 wraps back to 5.
        out.push_back(static_cast<uint8_t>(row[i] - Predict(filters[y], left, above[i], upLeft)));
      }
    }
    return out;
  }

  static std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw) {
    // compress2 reads `length` as the room available and overwrites it with the size used, so the
    // buffer starts at the worst case and is trimmed afterwards.
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> out(length);
    EXPECT_EQ(compress2(out.data(), &length, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
    out.resize(length);
    return out;
  }
};

// kImage's samples in a colour type's layout: `sample` gives one pixel's.
template <typename Sample>
std::vector<std::vector<uint8_t>> RowsOf(Sample sample) {
  std::vector<std::vector<uint8_t>> rows(kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The callback also gets the pixel's reading-order index, which the palette images store in
      // place of a colour.
      for (uint8_t v : sample(kImage[y][x], y * kWidth + x)) rows[static_cast<size_t>(y)].push_back(v);
    }
  }
  return rows;
}

// Builds the form that PngWriter::Write expects of an extra chunk: four type letters, then the
// data.
std::vector<uint8_t> ChunkBytes(const std::string& type, std::vector<uint8_t> data) {
  data.insert(data.begin(), type.begin(), type.end());
  return data;
}

// Every colour type and filter, so that a swapped channel, a filter undone
// against the wrong neighbour or a palette alpha lost shows as a wrong pixel.
TEST_F(TextureTest, DecodesEveryColourTypeAndFilter) {
  using W = PngWriter;
  // One entry per pixel in reading order, so sample i selects pixel i's colour and alpha. Nothing
  // is shared between entries, and a wrong index shows as a wrong pixel.
  std::vector<uint8_t> palette, alphas;
  for (const auto& row : kImage) {
    for (const Rgba& p : row) {
      palette.insert(palette.end(), {p.r, p.g, p.b});
      alphas.push_back(p.a);
    }
  }
  // Integer mean of the three channels: {200, 100, 50} gives 350 / 3 = 116. The encoded samples
  // and the expected pixels both go through it, so rounding cannot make them differ.
  const auto grey = [](const Rgba& p) { return static_cast<uint8_t>((p.r + p.g + p.b) / 3); };
  struct Case {
    const char* name;
    std::vector<uint8_t> png;
    bool keepsAlpha, grey;
  };
  // The row above the first counts as zero, so there Up changes nothing and Paeth acts like Sub.
  // Up, Average and Paeth each therefore also appear on a second row, where they have real
  // neighbours above.
  const Case cases[] = {
      {"RGBA, Sub then Paeth",
       W::Write(6, 4, RowsOf([](Rgba p, int) {
                  return std::vector<uint8_t>{p.r, p.g, p.b, p.a};
                }),
                {W::kSub, W::kPaeth}),
       true, false},
      {"RGB, Average then Up",
       W::Write(2, 3, RowsOf([](Rgba p, int) {
                  return std::vector<uint8_t>{p.r, p.g, p.b};
                }),
                {W::kAverage, W::kUp}),
       false, false},
      {"palette with alphas, None then Paeth",
       W::Write(3, 1, RowsOf([](Rgba, int i) { return std::vector<uint8_t>{static_cast<uint8_t>(i)}; }),
                {W::kNone, W::kPaeth}, {ChunkBytes("PLTE", palette), ChunkBytes("tRNS", alphas)}),
       true, false},
      {"grey with alpha, Paeth then Average",
       W::Write(4, 2, RowsOf([&](Rgba p, int) {
                  return std::vector<uint8_t>{grey(p), p.a};
                }),
                {W::kPaeth, W::kAverage}),
       true, true},
      {"grey, Up then Sub",
       W::Write(0, 1, RowsOf([&](Rgba p, int) { return std::vector<uint8_t>{grey(p)}; }), {W::kUp, W::kSub}), false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture2D texture(1, 1);
    ASSERT_TRUE(texture.LoadImage(c.png));
    // The size has to be asserted before the loop, since PixelAt() indexes without checking.
    ASSERT_EQ(texture.Width(), kWidth);
    ASSERT_EQ(texture.Height(), kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        Rgba want = kImage[y][x];
        if (c.grey) want.r = want.g = want.b = grey(want);
        // Without stored alpha a pixel must decode as opaque, even where kImage has 0 or 128.
        if (!c.keepsAlpha) want.a = 255;
        ExpectPixel(texture, x, y, want);
      }
    }
  }
}

// The file with one byte of its header changed and the header's checksum made
// good.
std::vector<uint8_t> WithHeaderByte(std::vector<uint8_t> png, size_t field, uint8_t value) {
  // The header data starts after the 8-byte signature, the 4-byte length and the 4-byte type.
  // `field` counts from there: 8 is the bit depth, 9 the colour type and 12 the interlace method.
  // With the checksum renewed, a rejection has to come from the changed value.
  constexpr size_t kHeaderData = 16, kHeaderLength = 13;
  png[kHeaderData + field] = value;
  const uLong crc = crc32(0L, png.data() + kHeaderData - 4, static_cast<uInt>(kHeaderLength + 4));
  for (size_t i = 0; i < 4; ++i) png[kHeaderData + kHeaderLength + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return png;
}

TEST_F(TextureTest, UndecodableBytesLeaveTheTextureAsItWas) {
  const std::vector<uint8_t> png = MakeTexture().EncodePng();
  ASSERT_FALSE(png.empty());
  std::vector<uint8_t> damaged = png;
  // The last 12 bytes are the empty IEND chunk and the 4 before them the previous chunk's
  // checksum, so this lands among that chunk's last data bytes.
  damaged[damaged.size() - 20] ^= 0x40;  // inside the image data: its checksum no longer holds
  // Three palette entries for the indices 0 to 5.
  const std::vector<uint8_t> shortPalette =
      PngWriter::Write(3, 1, RowsOf([](Rgba, int i) { return std::vector<uint8_t>{static_cast<uint8_t>(i)}; }),
                       {PngWriter::kNone, PngWriter::kNone}, {ChunkBytes("PLTE", {1, 2, 3, 4, 5, 6, 7, 8, 9})});
  const std::string signature = "\x89PNG\r\n\x1a\n";
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"text", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}},
      {"signature only", std::vector<uint8_t>(signature.begin(), signature.end())},
      {"truncated png", std::vector<uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
      {"damaged image data", damaged},
      {"16 bits a channel", WithHeaderByte(png, 8, 16)},
      {"interlaced", WithHeaderByte(png, 12, 1)},
      {"no such colour type", WithHeaderByte(png, 9, 5)},
      {"pixels past the palette", shortPalette},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 2 x 2 needs 16 bytes, which is what assign() writes, so the buffer keeps the length its size
    // calls for.
    Texture2D texture(2, 2);
    texture.Pixels().assign(16, 77);
    texture.MarkDirty();
    // Read after MarkDirty(), so any later change would come from the failed load.
    const uint64_t version = texture.Version();
    EXPECT_FALSE(texture.LoadImage(c.bytes));
    EXPECT_EQ(texture.Width(), 2);
    EXPECT_EQ(texture.Height(), 2);
    EXPECT_EQ(texture.Pixels(), std::vector<uint8_t>(16, 77));
    EXPECT_EQ(texture.Version(), version);
  }
}

TEST_F(TextureTest, SavePngWritesADecodableFileOrFails) {
  const Texture2D source = MakeTexture();
  const std::string path = dir_ + "/Screenshot.png";
  ASSERT_TRUE(source.SavePng(path));
  const auto bytes = ReadAllBytes(path);
  ASSERT_TRUE(bytes.has_value());
  Texture2D loaded(1, 1);
  ASSERT_TRUE(loaded.LoadImage(*bytes));
  EXPECT_EQ(loaded.Pixels(), source.Pixels());

  // SavePng does not create missing directories.
  EXPECT_FALSE(source.SavePng(dir_ + "/missing/Screenshot.png"));
  // A texture with no pixels is refused, and no file may be left at the path.
  EXPECT_FALSE(Texture2D(0, 4).SavePng(dir_ + "/empty.png"));
  EXPECT_FALSE(fs::exists(dir_ + "/empty.png"));
}

TEST(TextureSizeTest, NewTextureIsTransparentBlackOfItsSize) {
  const Texture2D texture(5, 3);
  EXPECT_EQ(texture.Width(), 5);
  EXPECT_EQ(texture.Height(), 3);
  EXPECT_EQ(texture.Pixels(), std::vector<uint8_t>(5 * 3 * 4, 0));
  // A nonzero first version leaves 0 free to mean that nothing has been seen yet.
  EXPECT_NE(texture.Version(), 0u);
}

}  // namespace
}  // namespace nf
