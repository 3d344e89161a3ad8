// Tests for Texture2D: PNG round trips, decoding images that SDL wrote in
// other pixel formats, and bytes that are not an image.
#include "platform/texture.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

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
constexpr Rgba kImage[kHeight][kWidth] = {
    {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}},
    {{255, 255, 255, 255}, {10, 20, 30, 255}, {200, 100, 50, 1}},
};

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

Rgba PixelAt(const Texture2D& texture, int x, int y) {
  const size_t at = static_cast<size_t>(y * texture.Width() + x) * 4;
  const std::vector<uint8_t>& p = texture.Pixels();
  return {p[at], p[at + 1], p[at + 2], p[at + 3]};
}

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
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string dir_;
};

TEST_F(TextureTest, PngRoundTripKeepsSizeAndEveryPixel) {
  const Texture2D source = MakeTexture();
  const std::vector<uint8_t> png = source.EncodePng();
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::string(png.begin(), png.begin() + 8), "\x89PNG\r\n\x1a\n");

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

// The reference image is drawn by SDL itself in another layout, so a flipped
// row order or swapped channels in the texture cannot cancel out as they
// would in an encode-then-decode round trip.
TEST_F(TextureTest, DecodesImagesWrittenInOtherPixelFormats) {
  struct Case {
    const char* name;
    Uint32 format;
    bool keeps_alpha;
  };
  const Case cases[] = {
      {"ARGB8888", SDL_PIXELFORMAT_ARGB8888, true},
      {"BGR24", SDL_PIXELFORMAT_BGR24, false},
      {"INDEX8", SDL_PIXELFORMAT_INDEX8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, SDL_BITSPERPIXEL(c.format), c.format);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    if (surface->format->palette != nullptr) {
      SDL_Color colours[kWidth * kHeight];
      for (int i = 0; i < kWidth * kHeight; ++i) {
        const Rgba& p = kImage[i / kWidth][i % kWidth];
        colours[i] = {p.r, p.g, p.b, 255};
      }
      SDL_SetPaletteColors(surface->format->palette, colours, 0, kWidth * kHeight);
    }
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const Rgba& p = kImage[y][x];
        SDL_Rect dot{x, y, 1, 1};
        SDL_FillRect(surface, &dot, SDL_MapRGBA(surface->format, p.r, p.g, p.b, p.a));
      }
    }
    const std::string path = dir_ + "/" + c.name + ".png";
    ASSERT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);

    const auto bytes = ReadAllBytes(path);
    ASSERT_TRUE(bytes.has_value());
    Texture2D texture(kWidth, kHeight);
    ASSERT_TRUE(texture.LoadImage(*bytes)) << IMG_GetError();
    ASSERT_EQ(texture.Width(), kWidth);
    ASSERT_EQ(texture.Height(), kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        Rgba want = kImage[y][x];
        if (!c.keeps_alpha) want.a = 255;
        ExpectPixel(texture, x, y, want);
      }
    }
  }
}

TEST_F(TextureTest, UndecodableBytesLeaveTheTextureAsItWas) {
  const std::vector<uint8_t> png = MakeTexture().EncodePng();
  ASSERT_FALSE(png.empty());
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture2D texture(2, 2);
    texture.Pixels().assign(16, 77);
    texture.MarkDirty();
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

  EXPECT_FALSE(source.SavePng(dir_ + "/missing/Screenshot.png"));
  EXPECT_FALSE(Texture2D(0, 4).SavePng(dir_ + "/empty.png"));
  EXPECT_FALSE(fs::exists(dir_ + "/empty.png"));
}

TEST(TextureSizeTest, NewTextureIsTransparentBlackOfItsSize) {
  const Texture2D texture(5, 3);
  EXPECT_EQ(texture.Width(), 5);
  EXPECT_EQ(texture.Height(), 3);
  EXPECT_EQ(texture.Pixels(), std::vector<uint8_t>(5 * 3 * 4, 0));
  EXPECT_NE(texture.Version(), 0u);
}

}  // namespace
}  // namespace nf
