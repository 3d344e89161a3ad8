// Texture2D: PNG decoding through SDL_image from memory, so no image touches
// the disk unless asked to; encoding by the game's own fast PNG encoder.
#include "platform/texture.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>

#include "platform/file_io.hpp"
#include "platform/png_encoder.hpp"

namespace nf {
namespace {

constexpr int kBytesPerPixel = 4;

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Rows of a converted surface may be padded (pitch); the texture's are not.
bool CopyRows(SDL_Surface* surface, std::vector<uint8_t>& pixels) {
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  const size_t row_bytes = static_cast<size_t>(surface->w) * kBytesPerPixel;
  pixels.resize(row_bytes * static_cast<size_t>(surface->h));
  const auto* source = static_cast<const uint8_t*>(surface->pixels);
  for (int y = 0; y < surface->h; ++y) {
    std::memcpy(pixels.data() + row_bytes * static_cast<size_t>(y), source + static_cast<size_t>(surface->pitch) * y,
                row_bytes);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return true;
}

}  // namespace

Texture2D::Texture2D(int width, int height) : width_(width), height_(height) {
  assert(width >= 0 && height >= 0 && "a texture needs a non-negative size");
  if (width_ < 0) width_ = 0;
  if (height_ < 0) height_ = 0;
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * kBytesPerPixel, 0);
}

bool Texture2D::LoadImage(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return false;
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (source == nullptr) return false;
  SurfacePtr decoded(IMG_Load_RW(source, /*freesrc=*/1));
  if (!decoded) return false;
  // Palette, grey and RGB images (and colour keys) all come out as RGBA8.
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  std::vector<uint8_t> pixels;
  if (!rgba || !CopyRows(rgba.get(), pixels)) return false;
  width_ = rgba->w;
  height_ = rgba->h;
  pixels_.swap(pixels);
  MarkDirty();
  return true;
}

std::vector<uint8_t> Texture2D::EncodePng() const { return EncodePngRgba(pixels_.data(), width_, height_); }

bool Texture2D::SavePng(const std::string& path, std::string* error) const {
  const std::vector<uint8_t> png = EncodePng();
  if (png.empty()) {
    if (error) error->assign("the image could not be encoded");
    return false;
  }
  return WriteAllBytes(path, png, error);
}

}  // namespace nf
