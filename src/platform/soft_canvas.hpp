// The offscreen target's own rasteriser: premultiplied images with half-size
// levels, drawn scaled, turned and tinted into an RGBA pixel buffer.
// SDL's software renderer makes two temporary surfaces for every scaled,
// blended copy; this draws the same frame with no allocation and in a
// fraction of the time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nf {

// An image ready for SoftCanvas: premultiplied texels, a chain of half-size
// levels (so a sprite drawn small does not sparkle), each level with a
// one-texel border repeating its edge, and per row the span that holds ink.
class SoftImage {
 public:
  static constexpr int kAllLevels = 16;

  struct Level {
    int width = 0, height = 0;
    int stride = 0;           // texels per row, border included
    std::size_t origin = 0;   // index of the border texel left of and above (0, 0)
    std::size_t spans = 0;    // index of the top border row's span
  };

  // `rgba`: straight-alpha R G B A bytes, rows `pitch` bytes apart, top row
  // first. Reuses its memory when the new image fits.
  void Assign(const std::uint8_t* rgba, int width, int height, int pitch, int maxLevels = kAllLevels);
  // A one-level image painted in place (with a SoftCanvas attached to it):
  // transparent to start, premultiplied RGBA rows Pitch() bytes apart.
  // Call Finish() before drawing it.
  std::uint8_t* Begin(int width, int height);
  int Pitch() const { return levels_.empty() ? 0 : levels_[0].stride * 4; }
  void Finish();
  void Clear();
  // Room for images of up to `texels` texels and `rows` rows (borders
  // included) in `levels` levels: one that fits is then made without
  // allocating.
  void Reserve(std::size_t texels, std::size_t rows, int levels = 1);
  std::size_t TexelCapacity() const { return texels_.capacity(); }
  // Texels an image of this size takes in one level, borders included.
  static constexpr std::size_t TexelsFor(int width, int height) {
    return static_cast<std::size_t>(width + 2) * static_cast<std::size_t>(height + 2) + 8;
  }

  bool Empty() const { return levels_.empty(); }
  // Changes with every change of the pixels and is never the same for two
  // images: what is made from an image (a resampled copy) is keyed by it.
  std::uint64_t Id() const { return id_; }
  int Width() const { return levels_.empty() ? 0 : levels_[0].width; }
  int Height() const { return levels_.empty() ? 0 : levels_[0].height; }
  int LevelCount() const { return static_cast<int>(levels_.size()); }
  const Level& LevelAt(int i) const { return levels_[static_cast<std::size_t>(i)]; }
  // Row `row` of a level, counted in bordered rows (0 is the top border).
  const std::uint32_t* Row(const Level& l, int row) const {
    return texels_.data() + l.origin + static_cast<std::size_t>(row) * static_cast<std::size_t>(l.stride);
  }
  // Where a bordered row has ink, in bordered columns: from `first` to one
  // before `last`, except for the widest empty gap [gapFirst, gapLast) in
  // between (a ring's hole). first >= last for a row without any.
  struct Span {
    std::int32_t first, last, gapFirst, gapLast;
  };
  const Span& SpanAt(const Level& l, int row) const { return spans_[l.spans + static_cast<std::size_t>(row)]; }

 private:
  void Lay(int width, int height, int maxLevels);
  void AddLevel(int width, int height);
  void BuildHalf(const Level& from, const Level& to);
  void FinishLevel(const Level& l);
  void Renew();

  std::vector<std::uint32_t> texels_;  // every level, back to back
  std::vector<Span> spans_;
  std::vector<Level> levels_;
  std::uint64_t id_ = 0;
};

// One straight-alpha texel as SoftImage keeps it: premultiplied, rounded to nearest.
inline void PremultiplyTexel(const std::uint8_t rgb[3], unsigned alpha, std::uint8_t out[4]) {
  // Most texels of painted art and of glyphs are empty or opaque: no sums for those.
  if (alpha == 0) {
    out[0] = out[1] = out[2] = 0;
  } else if (alpha == 255) {
    out[0] = rgb[0], out[1] = rgb[1], out[2] = rgb[2];
  } else {
    for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((rgb[c] * alpha + 127) / 255);
  }
  out[3] = static_cast<std::uint8_t>(alpha);
}

enum class SoftBlend : std::uint8_t { Over, Add };

// One image put down: where from (level-0 texels), where to (output pixels,
// y down) and how.
struct SoftDraw {
  float srcX = 0, srcY = 0, srcW = 0, srcH = 0;
  float x = 0, y = 0, w = 0, h = 0;
  float degrees = 0;  // clockwise on the output, about the rectangle's centre
  bool flipX = false, flipY = false;
  float tint[4] = {1, 1, 1, 1};  // straight colour and alpha multiplied in
  SoftBlend blend = SoftBlend::Over;
  bool silhouette = false;  // the image's alpha filled with the tint
};

class SoftCanvas {
 public:
  // RGBA32 pixels (bytes R G B A), rows `pitch` bytes apart; not owned.
  void Attach(std::uint8_t* pixels, int width, int height, int pitch);
  bool Attached() const { return pixels_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Nothing is drawn outside [x0, x1) x [y0, y1); clamped to the buffer.
  void SetClip(int x0, int y0, int x1, int y1);
  // Pixels are written only inside [x0, x1) x [y0, y1) as well, and each
  // one that is gets what it would get without the limit: a frame redrawn
  // piece by piece under limits is the frame drawn whole. (The clip is part
  // of how a draw is sampled; the limit is not.)
  void SetLimit(int x0, int y0, int x1, int y1);
  void ClearLimit() { limit_ = {0, 0, width_, height_}; }

  // Pixels whose centres lie inside the rectangle. `rgba` straight; `blend`
  // false writes it as it is.
  void Fill(float x, float y, float w, float h, const float rgba[4], bool blend);
  void Draw(const SoftImage& image, const SoftDraw& draw);
  // The image at its own size with its top-left texel on pixel (x, y): no
  // resampling, a copy where it is opaque. Takes the tint, blend and
  // silhouette of `how`; its rectangles and turn are not used. Draw comes
  // here by itself for a whole, unturned, unmirrored image on whole pixels.
  void DrawAt(const SoftImage& image, int x, int y, const SoftDraw& how);
  // `source` resampled to `width` x `height` (mirrored as asked) the way
  // Draw samples it for a draw with `blend`, into `out` on transparent
  // texels: DrawAt of `out` at a whole-pixel place then puts down the same
  // pixels as Draw there. Allocates only when `out` lacks the room.
  static void Resample(const SoftImage& source, int width, int height, bool flipX, bool flipY, SoftBlend blend,
                       SoftImage& out, bool wide = true);

  // The pixels a call with the same arguments may write, within the clip
  // (not the limit): empty when x0 >= x1 or y0 >= y1.
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
  };
  Box FillBox(float x, float y, float w, float h) const;
  Box DrawBox(const SoftImage& image, const SoftDraw& draw) const;
  Box DrawAtBox(const SoftImage& image, int x, int y) const;
  Box ClipBox() const { return {clip_.x0, clip_.y0, clip_.x1, clip_.y1}; }

  // Four pixels at a time where the processor has AVX2 (the default); off,
  // two at a time. Both give the same pixels: tests compare them.
  void SetWideKernels(bool on) { wide_ = on; }
  // Whether this build and processor have the wide kernels at all.
  static bool HasWideKernels();

 private:
  struct Clip {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  std::uint32_t* RowAt(int y) const {
    return reinterpret_cast<std::uint32_t*>(pixels_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch_));
  }
  // How one draw samples: its level, filter and premultiplied tint (0..256).
  struct Plan {
    int level = 0;
    bool nearest = false;
    std::uint16_t factor[4] = {256, 256, 256, 256};
  };
  // False when the draw leaves nothing (no alpha).
  static bool PlanOf(const SoftImage& image, const SoftDraw& d, Plan& plan);
  void DrawStraight(const SoftImage& image, const Plan& plan, const SoftDraw& d);
  void DrawTurned(const SoftImage& image, const Plan& plan, const SoftDraw& d);

  // The clip and the limit together: where a draw may write.
  Clip Writable() const;

  std::uint8_t* pixels_ = nullptr;
  int width_ = 0, height_ = 0, pitch_ = 0;
  Clip clip_;
  Clip limit_;
  bool wide_ = true;
};

}  // namespace nf
