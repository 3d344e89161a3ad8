// Tests of drawing through a renderer as batched geometry: a sprite turned,
// mirrored, tinted, cut or filled as a silhouette lands where the canvas puts
// it, and sprites that share a texture go down in one call, in order.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/draw_context.hpp"
#include "platform/sprite.hpp"
#include "platform/text_cache.hpp"

namespace nf {
namespace {

constexpr int kSide = 64;
using Rgb = std::array<int, 3>;
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kGrey{40, 40, 40};

// A 16 x 16 sprite in four colours, one per quarter, so every turn and
// mirror puts a different colour in each corner.
std::shared_ptr<Sprite> Quarters() {
  auto s = Sprite::Make("Quarters", 16, 16, {1, 1});
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const Rgb c = y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kWhite);
      std::uint8_t* p = &s->rgba[(static_cast<std::size_t>(y) * 16 + x) * 4];
      p[0] = static_cast<std::uint8_t>(c[0]);
      p[1] = static_cast<std::uint8_t>(c[1]);
      p[2] = static_cast<std::uint8_t>(c[2]);
      p[3] = 255;
    }
  }
  return s;
}

// A 64 x 64 play field drawn either way: through its software renderer's
// geometry, or by the engine's canvas.
class Field {
 public:
  explicit Field(bool canvas) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    text_ = std::make_unique<TextCache>(renderer_);
    const ScreenRect field{0, 0, kSide, kSide};
    ctx_ = canvas ? std::make_unique<DrawContext>(renderer_, *text_, field, surface_)
                  : std::make_unique<DrawContext>(renderer_, *text_, field);
  }
  ~Field() {
    ctx_.reset();
    text_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  DrawContext& Context() { return *ctx_; }
  void Finish() {
    ctx_->Flush();
    SDL_RenderFlush(renderer_);
  }
  // At a play-field pixel, y up.
  Rgb At(int x, int y) const {
    const auto* p = static_cast<const std::uint8_t*>(surface_->pixels) + (kSide - 1 - y) * surface_->pitch + x * 4;
    return {p[0], p[1], p[2]};
  }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<TextCache> text_;
  std::unique_ptr<DrawContext> ctx_;
};

bool Near(const Rgb& a, const Rgb& b) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(a[i] - b[i]) > 3) return false;
  }
  return true;
}

std::string Show(const Rgb& c) {
  return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

enum class How { Whole, Filled, Silhouette };

struct Case {
  const char* name;
  How how;
  SpriteDrawOptions options;
  Color tint;
  Rgb topLeft, topRight, bottomLeft, bottomRight;  // as the player sees the corners
};

void Draw(DrawContext& ctx, const Sprite& sprite, const Case& c) {
  ctx.Clear(Color::Rgb(0x282828));
  const ScreenRect rect{16, 16, 32, 32};
  if (c.how == How::Filled) {
    ctx.DrawSpriteFilled(sprite, rect, c.tint, 0.5f, true);
  } else if (c.how == How::Silhouette) {
    ctx.DrawSilhouette(sprite, rect, c.tint, c.options);
  } else {
    ctx.DrawSprite(sprite, rect, c.tint, c.options);
  }
}

TEST(GeometryPathTest, ASpriteLandsAsTheCanvasPutsItTurnedMirroredTintedOrCut) {
  SpriteDrawOptions turned, mirroredX, mirroredY, turnedMirrored;
  turned.degrees = 90;  // counter-clockwise
  mirroredX.flipX = true;
  mirroredY.flipY = true;
  turnedMirrored.degrees = -90;
  turnedMirrored.flipX = true;
  const Color white{1, 1, 1, 1};
  const Case cases[] = {
      {"as it is", How::Whole, {}, white, kRed, kGreen, kBlue, kWhite},
      {"turned a quarter counter-clockwise", How::Whole, turned, white, kGreen, kWhite, kRed, kBlue},
      {"mirrored across", How::Whole, mirroredX, white, kGreen, kRed, kWhite, kBlue},
      {"mirrored upside down", How::Whole, mirroredY, white, kBlue, kWhite, kRed, kGreen},
      {"mirrored, then turned clockwise", How::Whole, turnedMirrored, white, kWhite, kGreen, kBlue, kRed},
      {"tinted", How::Whole, {}, {1, 0.5f, 1, 1}, kRed, {0, 128, 0}, kBlue, {255, 128, 255}},
      {"half transparent", How::Whole, {}, {1, 1, 1, 0.5f}, {148, 20, 20}, {20, 148, 20}, {20, 20, 148},
       {148, 148, 148}},
      {"its left half filled", How::Filled, {}, white, kRed, kGrey, kBlue, kGrey},
      {"as a silhouette", How::Silhouette, {}, {1, 1, 0, 1}, {255, 255, 0}, {255, 255, 0}, {255, 255, 0},
       {255, 255, 0}},
  };
  const std::shared_ptr<Sprite> sprite = Quarters();
  for (const Case& c : cases) {
    for (const bool canvas : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (canvas ? " on the canvas" : " as geometry"));
      Field field(canvas);
      Draw(field.Context(), *sprite, c);
      field.Finish();
      // The centre of each quarter of the 32 x 32 rectangle at (16, 16).
      const Rgb seen[] = {field.At(24, 40), field.At(40, 40), field.At(24, 24), field.At(40, 24)};
      const Rgb expected[] = {c.topLeft, c.topRight, c.bottomLeft, c.bottomRight};
      const char* corners[] = {"top left", "top right", "bottom left", "bottom right"};
      for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Near(seen[i], expected[i])) << corners[i] << ": " << Show(seen[i]) << ", not " << Show(expected[i]);
      }
      EXPECT_TRUE(Near(field.At(8, 8), kGrey)) << "outside the sprite: " << Show(field.At(8, 8));
    }
  }
}

TEST(GeometryPathTest, SpritesSharingATextureGoDownInOneCallAndKeepTheirOrder) {
  Field field(false);
  DrawContext& ctx = field.Context();
  const std::shared_ptr<Sprite> a = Quarters();
  std::shared_ptr<Sprite> b = Quarters();
  b->name = "Other";
  std::fill(b->rgba.begin(), b->rgba.end(), 255);  // all white
  ctx.Clear(Color::Rgb(0x282828));
  const std::size_t before = ctx.GeometryCalls();
  for (int i = 0; i < 20; ++i) ctx.DrawSprite(*a, {static_cast<float>(i), 0, 16, 16}, {1, 1, 1, 1});
  ctx.Flush();
  EXPECT_EQ(ctx.GeometryCalls(), before + 1) << "twenty sprites of one texture";

  // One texture, another, the first again: three runs, the last on top.
  const ScreenRect same{24, 24, 16, 16};
  ctx.DrawSprite(*a, same, {1, 1, 1, 1});
  ctx.DrawSprite(*b, same, {1, 1, 1, 1});
  ctx.DrawSprite(*a, same, {1, 1, 1, 1});
  ctx.Flush();
  EXPECT_EQ(ctx.GeometryCalls(), before + 4);
  field.Finish();
  EXPECT_TRUE(Near(field.At(27, 36), kRed)) << Show(field.At(27, 36));
  // An additive sprite of the same texture starts a run of its own.
  SpriteDrawOptions glow;
  glow.additive = true;
  ctx.DrawSprite(*a, same, {1, 1, 1, 1});
  ctx.DrawSprite(*a, same, {1, 1, 1, 1}, glow);
  ctx.Flush();
  EXPECT_EQ(ctx.GeometryCalls(), before + 6);
}

}  // namespace
}  // namespace nf
