// Texture2D: PNG decoding and encoding through SDL_image, with memory-backed
// SDL_RWops so no image touches the disk unless asked to.
#include "platform/texture.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>

#include "platform/file_io.hpp"

namespace nf {
namespace {

constexpr int kBytesPerPixel = 4;

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A growable in-memory file for IMG_SavePNG_RW, which only knows SDL_RWops.
struct VectorSink {
  std::vector<uint8_t>* bytes;
  size_t position;
};

VectorSink& SinkOf(SDL_RWops* ops) { return *static_cast<VectorSink*>(ops->hidden.unknown.data1); }

Sint64 SinkSize(SDL_RWops* ops) { return static_cast<Sint64>(SinkOf(ops).bytes->size()); }

Sint64 SinkSeek(SDL_RWops* ops, Sint64 offset, int whence) {
  VectorSink& sink = SinkOf(ops);
  const Sint64 bases[] = {0, static_cast<Sint64>(sink.position), static_cast<Sint64>(sink.bytes->size())};
  if (whence < RW_SEEK_SET || whence > RW_SEEK_END || bases[whence] + offset < 0) {
    return SDL_SetError("bad seek in memory sink");
  }
  sink.position = static_cast<size_t>(bases[whence] + offset);
  return static_cast<Sint64>(sink.position);
}

size_t SinkRead(SDL_RWops* ops, void* out, size_t size, size_t count) {
  VectorSink& sink = SinkOf(ops);
  if (size == 0 || sink.position >= sink.bytes->size()) return 0;
  const size_t whole = std::min(count, (sink.bytes->size() - sink.position) / size);
  std::memcpy(out, sink.bytes->data() + sink.position, whole * size);
  sink.position += whole * size;
  return whole;
}

size_t SinkWrite(SDL_RWops* ops, const void* in, size_t size, size_t count) {
  VectorSink& sink = SinkOf(ops);
  const size_t total = size * count;
  if (sink.position + total > sink.bytes->size()) sink.bytes->resize(sink.position + total);
  std::memcpy(sink.bytes->data() + sink.position, in, total);
  sink.position += total;
  return count;
}

int SinkClose(SDL_RWops* ops) {
  SDL_FreeRW(ops);
  return 0;
}

SDL_RWops* OpenSink(VectorSink* sink) {
  SDL_RWops* ops = SDL_AllocRW();
  if (ops == nullptr) return nullptr;
  ops->size = SinkSize;
  ops->seek = SinkSeek;
  ops->read = SinkRead;
  ops->write = SinkWrite;
  ops->close = SinkClose;
  ops->type = SDL_RWOPS_UNKNOWN;
  ops->hidden.unknown.data1 = sink;
  return ops;
}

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

std::vector<uint8_t> Texture2D::EncodePng() const {
  std::vector<uint8_t> png;
  if (width_ == 0 || height_ == 0) return png;
  // SDL only reads the pixels here; the surface borrows them for the call.
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels_.data()), width_, height_, 32,
                                                        width_ * kBytesPerPixel, SDL_PIXELFORMAT_RGBA32));
  VectorSink sink{&png, 0};
  SDL_RWops* target = surface ? OpenSink(&sink) : nullptr;
  if (target == nullptr) return {};
  const int rc = IMG_SavePNG_RW(surface.get(), target, /*freedst=*/0);
  SDL_RWclose(target);
  if (rc != 0) png.clear();
  return png;
}

bool Texture2D::SavePng(const std::string& path, std::string* error) const {
  const std::vector<uint8_t> png = EncodePng();
  if (png.empty()) {
    if (error) error->assign("the image could not be encoded");
    return false;
  }
  return WriteAllBytes(path, png, error);
}

}  // namespace nf
