// Texture2D: a CPU-side 32-bit RGBA image without mipmaps that PNG bytes
// decode into and encode from; renderers re-upload it when Version() moves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nf {

class Texture2D {
 public:
  // Starts fully transparent black.
  Texture2D(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Width * Height * 4 bytes, R G B A per pixel, row 0 is the top row. After
  // writing through Pixels(), call MarkDirty() so the change is uploaded.
  std::vector<uint8_t>& Pixels() { return pixels_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }

  // Starts at 1, so a renderer that remembers 0 for "never uploaded" always
  // uploads the first time.
  uint64_t Version() const { return version_; }
  void MarkDirty() { ++version_; }

  // Decodes a PNG file (8 bits a channel, not interlaced: DecodePng); the
  // image gives the texture its size and contents. On failure returns false and
  // leaves the texture exactly as it was.
  bool LoadImage(const std::vector<uint8_t>& bytes);

  // Empty on failure (an empty texture cannot be a PNG).
  std::vector<uint8_t> EncodePng() const;
  // Replaces the file atomically.
  // Through WriteAllBytes: only a regular file or nothing is replaced; the
  // reason for a failure goes to `error`.
  bool SavePng(const std::string& path, std::string* error = nullptr) const;

 private:
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

}  // namespace nf
