// Texture2D: PNG decoding from memory, so no image touches the disk unless
// asked to, and encoding by the game's own fast PNG encoder.
#include "platform/texture.hpp"

#include <cassert>

#include "platform/file_io.hpp"
#include "platform/png_decoder.hpp"
#include "platform/png_encoder.hpp"

namespace nf {
namespace {

constexpr int kBytesPerPixel = 4;

}  // namespace

Texture2D::Texture2D(int width, int height) : width_(width), height_(height) {
  assert(width >= 0 && height >= 0 && "a texture needs a non-negative size");
  if (width_ < 0) width_ = 0;
  if (height_ < 0) height_ = 0;
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * kBytesPerPixel, 0);
}

bool Texture2D::LoadImage(const std::vector<uint8_t>& bytes) {
  DecodedImage decoded;
  if (!DecodePng(bytes, decoded)) return false;
  width_ = decoded.width;
  height_ = decoded.height;
  pixels_.swap(decoded.rgba);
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
