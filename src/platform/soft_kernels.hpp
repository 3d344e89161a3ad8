// The canvas's per-pixel loops, apart from the planning that picks them: a
// draw is planned into a job (which texels, which pixels, what tint) and
// handed to the kernel for its blend, filter and processor.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/soft_canvas.hpp"

#if defined(__SSE2__) && !defined(NUMFALL_SOFT_CANVAS_SCALAR)
#define NF_SOFT_SSE2 1
#include <emmintrin.h>
#else
#define NF_SOFT_SSE2 0
#endif

// AVX2 code lives only in functions marked for it and is chosen at run time,
// so the build needs no flags and runs on any x86-64.
#if NF_SOFT_SSE2 && defined(__x86_64__) && defined(__GNUC__)
#define NF_SOFT_AVX2 1
#include <immintrin.h>
#define NF_AVX2 __attribute__((target("avx2")))
#else
#define NF_SOFT_AVX2 0
#endif

namespace nf::soft {

constexpr int kFraction = 16;  // bits after the point of texel coordinates
constexpr double kOne = 65536.0;

// What a run of output pixels needs besides where its texels are.
struct Shading {
  unsigned fy = 0;         // weight of the lower texel row, 0..127
  std::uint16_t f[4]{};    // premultiplied tint, 0..256 per channel
#if NF_SOFT_SSE2
  __m128i factor{};        // the tint in the lanes of two pixels
#endif
};

// Weights have 7 bits, so that a lerp a + ((b - a) * w >> 7) needs one
// 16-bit multiply: the product of a difference and a weight fits in 16 bits.
constexpr int kWeightShift = kFraction - 7;
inline unsigned WeightOf(std::int32_t coordinate) { return static_cast<unsigned>(coordinate >> kWeightShift) & 0x7f; }

inline std::uint8_t* Bytes(std::uint32_t* texel) { return reinterpret_cast<std::uint8_t*>(texel); }

Shading ShadingOf(const std::uint16_t f[4]);

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// First output column or row whose pixel centre lies at or after `edge`.
inline int FirstCentreAt(float edge) { return static_cast<int>(std::ceil(edge - 0.5f)); }

// Rounded to the nearest 1/65536; the conversion truncates, hence the half.
inline std::int32_t Fixed(double v) { return static_cast<std::int32_t>(v * kOne + (v < 0 ? -0.5 : 0.5)); }

// A texel-centre coordinate in a bordered level (texel 0's centre is 1) and
// its step per output pixel, in fixed point.
struct Axis {
  std::int32_t start = 0, step = 0;
};

// An unturned draw, row by row.
struct RowJob {
  const SoftImage* image;
  const SoftImage::Level* level;
  std::uint32_t* out;      // the first drawn pixel of the first row
  std::ptrdiff_t pitch;    // of the output, in pixels
  int rows, count;
  Axis u, v;
  Shading shading;
};

using RowsFn = void (*)(RowJob);
RowsFn PickRows(SoftBlend blend, bool silhouette, bool nearest, bool wide);

// A turned image: both texel coordinates move along a row.
struct TurnedRow {
  std::int32_t u, v, du, dv;
  std::int32_t uMax, vMax;  // the last pair start of the level, in fixed point
};

using TurnedFn = void (*)(std::uint32_t*, int, TurnedRow, const SoftImage&, const SoftImage::Level&, const Shading&);
TurnedFn PickTurned(SoftBlend blend, bool silhouette);

// An image put down at its own size, row by row.
struct CopyJob {
  const SoftImage* image;
  const SoftImage::Level* level;
  std::uint32_t* out;        // where the first drawn row shows bordered column 0
  std::ptrdiff_t pitch;      // of the output, in pixels
  const std::uint32_t* end;  // one past the frame's last pixel
  int row, rows;             // the first drawn row in bordered rows, and how many
  int c0, c1;                // the bordered columns inside the clip
  Shading shading;
};

using CopyFn = void (*)(const CopyJob&);
CopyFn PickCopy(SoftBlend blend, bool silhouette, bool wide);

// Rows of opaque pixels, and of a translucent premultiplied colour over what is there.
void FillRow(std::uint32_t* p, int count, std::uint32_t value);
void BlendRow(std::uint32_t* p, int count, const std::uint8_t px[4]);

#if NF_SOFT_AVX2
bool HasAvx2();
#endif

}  // namespace nf::soft
