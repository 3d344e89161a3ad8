// Draws the page's icons with the game's own art: a numbered ball on the night
// sky, as the start screen shows them. Run at build time:
// `make_icons DIR` writes DIR/icon-192.png and DIR/icon-512.png.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/camera.hpp"
#include "platform/draw_context.hpp"
#include "platform/text_cache.hpp"
#include "platform/texture.hpp"
#include "scenes/art/art.hpp"

namespace {

// The ball keeps within the middle 60 %, so a launcher's round or rounded
// mask ("maskable") never cuts it.
constexpr float kBallShare = 0.6f;
constexpr int kSizes[] = {192, 512};

bool DrawIcon(int size, const std::string& path) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) return false;
  bool ok = false;
  {
    nf::TextCache text(renderer);
    const float side = static_cast<float>(size);
    nf::DrawContext ctx(renderer, text, {0, 0, side, side}, surface);
    const nf::Camera sky;
    nf::art::DrawBackground(ctx, sky, 0);
    const float ball = side * kBallShare;
    const nf::ScreenRect at{(side - ball) / 2, (side - ball) / 2, ball, ball};
    ctx.DrawSprite(*nf::art::BallSprite(), at, nf::art::BallPalette().front());
    ctx.DrawSprite(*nf::art::BallGlossSprite(), at, {1, 1, 1, 1});
    nf::TextStyle number;
    number.pixelSize = ball * 0.5f;
    number.outline = ball * 0.03f;
    ctx.DrawText("7", at, number);
    ctx.Flush();
    nf::Texture2D icon(size, size);
    SDL_LockSurface(surface);
    for (int y = 0; y < size; ++y) {
      std::memcpy(icon.Pixels().data() + static_cast<std::size_t>(y) * size * 4,
                  static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch,
                  static_cast<std::size_t>(size) * 4);
    }
    SDL_UnlockSurface(surface);
    std::string error;
    ok = icon.SavePng(path, &error);
    if (!ok) std::fprintf(stderr, "make_icons: %s: %s\n", path.c_str(), error.c_str());
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_icons DIR\n", stderr);
    return 2;
  }
  for (const int size : kSizes) {
    if (!DrawIcon(size, std::string(argv[1]) + "/icon-" + std::to_string(size) + ".png")) return 1;
  }
  return 0;
}
