// The software rasteriser's kernels: bilinear sampling with 8-bit
// fixed-point weights in 16-bit lanes: two output pixels at a time with SSE2
// (which Emscripten maps onto WebAssembly SIMD), four with AVX2 where the
// processor has it. Every path computes the same bits.
#include "platform/soft_kernels.hpp"

#include <algorithm>
#include <cstring>

namespace nf::soft {

#if NF_SOFT_SSE2

inline __m128i Lerp16(__m128i a, __m128i b, __m128i w) {
  return _mm_add_epi16(a, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(b, a), w), 7));
}

// Two premultiplied pixels in 16-bit lanes put over or added to the two
// frame pixels in the low half of `dst`; the result packed the same way.
template <SoftBlend B>
inline __m128i Put(__m128i px, __m128i dst) {
  if constexpr (B == SoftBlend::Over) {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xff), 0xff);
    const __m128i keep = _mm_sub_epi16(_mm_sub_epi16(_mm_set1_epi16(256), alpha), _mm_srli_epi16(alpha, 7));
    const __m128i behind = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, _mm_setzero_si128()), keep), 8);
    const __m128i sum = _mm_add_epi16(px, behind);
    return _mm_packus_epi16(sum, sum);
  } else {
    // Light adds to the colour, saturating; the frame's alpha stays.
    const __m128i colour = _mm_and_si128(px, _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1));
    return _mm_adds_epu8(dst, _mm_packus_epi16(colour, colour));
  }
}

Shading ShadingOf(const std::uint16_t f[4]) {
  Shading s;
  for (int i = 0; i < 4; ++i) s.f[i] = f[i];
  s.factor = _mm_set_epi16(static_cast<short>(f[3]), static_cast<short>(f[2]), static_cast<short>(f[1]),
                           static_cast<short>(f[0]), static_cast<short>(f[3]), static_cast<short>(f[2]),
                           static_cast<short>(f[1]), static_cast<short>(f[0]));
  return s;
}

// Two output pixels from their 2 x 2 texels, given as 32-bit lanes
// [a.left b.left a.right b.right] of the upper row and the same of the lower
// one; `wx` holds each pixel's horizontal weight in four 16-bit lanes.
template <SoftBlend B, bool Silhouette>
inline __m128i ShadeTexels(__m128i top, __m128i bottom, __m128i wx, __m128i wy, __m128i factor, __m128i dst) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i left = Lerp16(_mm_unpacklo_epi8(top, zero), _mm_unpacklo_epi8(bottom, zero), wy);
  const __m128i right = Lerp16(_mm_unpackhi_epi8(top, zero), _mm_unpackhi_epi8(bottom, zero), wy);
  __m128i px = Lerp16(left, right, wx);
  if constexpr (Silhouette) px = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xff), 0xff);
  return Put<B>(_mm_srli_epi16(_mm_mullo_epi16(px, factor), 8), dst);
}

// The same for texel pairs that start at `a` and `b`, `below` texels on to
// the lower row; false when all eight texels are empty (nothing to draw).
template <SoftBlend B, bool Silhouette>
inline bool ShadePair(const std::uint32_t* a, const std::uint32_t* b, std::ptrdiff_t below, __m128i wx, __m128i wy,
                      __m128i factor, __m128i dst, __m128i& result) {
  const __m128i top = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
  const __m128i bottom = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + below)),
                                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + below)));
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(top, bottom), _mm_setzero_si128())) == 0xffff) return false;
  result = ShadeTexels<B, Silhouette>(_mm_shuffle_epi32(top, _MM_SHUFFLE(3, 1, 2, 0)),
                                      _mm_shuffle_epi32(bottom, _MM_SHUFFLE(3, 1, 2, 0)), wx, wy, factor, dst);
  return true;
}

inline __m128i WeightLanes(std::int32_t ua, std::int32_t ub) {
  // Each lane keeps the low 16 bits of a coordinate: its fraction, which
  // wraps correctly as the coordinate steps on.
  return _mm_set_epi16(static_cast<short>(ub), static_cast<short>(ub), static_cast<short>(ub), static_cast<short>(ub),
                       static_cast<short>(ua), static_cast<short>(ua), static_cast<short>(ua), static_cast<short>(ua));
}

template <SoftBlend B, bool Silhouette>
[[gnu::always_inline]] inline void StraightRun(std::uint32_t* out, int count, std::int32_t u, std::int32_t du,
                                               const std::uint32_t* row, std::ptrdiff_t below, const Shading& s) {
  const __m128i wy = _mm_set1_epi16(static_cast<short>(s.fy));
  const __m128i factor = s.factor;
  __m128i fraction = WeightLanes(u, u + du);
  const __m128i step = _mm_set1_epi16(static_cast<short>(2 * du));
  __m128i result;
  int i = 0;
  for (; i + 1 < count; i += 2, u += 2 * du, fraction = _mm_add_epi16(fraction, step)) {
    __m128i* at = reinterpret_cast<__m128i*>(out + i);
    if (ShadePair<B, Silhouette>(row + (u >> kFraction), row + ((u + du) >> kFraction), below,
                                 _mm_srli_epi16(fraction, kWeightShift), wy, factor, _mm_loadl_epi64(at), result)) {
      _mm_storel_epi64(at, result);
    }
  }
  if (i < count) {
    const std::uint32_t* t = row + (u >> kFraction);
    if (ShadePair<B, Silhouette>(t, t, below, _mm_srli_epi16(fraction, kWeightShift), wy, factor,
                                 _mm_cvtsi32_si128(static_cast<int>(out[i])), result)) {
      out[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(result));
    }
  }
}

// Two nearest texels, for light drawn at half its size or less.
template <SoftBlend B, bool Silhouette>
inline __m128i ShadeNearest(std::uint32_t a, std::uint32_t b, __m128i factor, __m128i dst) {
  __m128i px = _mm_unpacklo_epi8(
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b))),
      _mm_setzero_si128());
  if constexpr (Silhouette) px = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xff), 0xff);
  return Put<B>(_mm_srli_epi16(_mm_mullo_epi16(px, factor), 8), dst);
}

// `u` is offset by half a texel, so that its whole part is the nearest texel.
template <SoftBlend B, bool Silhouette>
[[gnu::always_inline]] inline void NearestRun(std::uint32_t* out, int count, std::int32_t u, std::int32_t du,
                                              const std::uint32_t* row, const Shading& s) {
  const __m128i factor = s.factor;
  int i = 0;
  for (; i + 1 < count; i += 2, u += 2 * du) {
    const std::uint32_t a = row[u >> kFraction], b = row[(u + du) >> kFraction];
    if ((a | b) == 0) continue;
    __m128i* at = reinterpret_cast<__m128i*>(out + i);
    _mm_storel_epi64(at, ShadeNearest<B, Silhouette>(a, b, factor, _mm_loadl_epi64(at)));
  }
  if (i < count) {
    const std::uint32_t a = row[u >> kFraction];
    if (a != 0) {
      const __m128i result = ShadeNearest<B, Silhouette>(a, a, factor, _mm_cvtsi32_si128(static_cast<int>(out[i])));
      out[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(result));
    }
  }
}

// One pixel of a turned image, whose texels sit anywhere.
template <SoftBlend B, bool Silhouette>
void ShadeAt(std::uint32_t* out, const std::uint32_t* t, std::ptrdiff_t below, std::int32_t u, std::int32_t v,
             const Shading& s) {
  __m128i result;
  if (ShadePair<B, Silhouette>(t, t, below, _mm_srli_epi16(WeightLanes(u, u), kWeightShift),
                               _mm_set1_epi16(static_cast<short>(WeightOf(v))), s.factor,
                               _mm_cvtsi32_si128(static_cast<int>(*out)), result)) {
    *out = static_cast<std::uint32_t>(_mm_cvtsi128_si32(result));
  }
}

// Texels of an image at its own size put down four at a time. Where the
// tint keeps full alpha and four texels are opaque, the result is the
// tinted texels themselves: the frame is not read.
template <SoftBlend B, bool Silhouette>
void CopyRun(std::uint32_t* out, const std::uint32_t* src, int count, int /*room*/, const Shading& s) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const bool opaqueTint = B == SoftBlend::Over && !Silhouette && s.f[3] == 256;
  const bool white = opaqueTint && s.f[0] == 256 && s.f[1] == 256 && s.f[2] == 256;
  int i = 0;
  for (; i + 3 < count; i += 4) {
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(t, zero)) == 0xffff) continue;
    __m128i* at = reinterpret_cast<__m128i*>(out + i);
    const bool opaque = opaqueTint && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(t, alphas), alphas)) == 0xffff;
    if (opaque && white) {
      _mm_storeu_si128(at, t);
      continue;
    }
    __m128i lo = _mm_unpacklo_epi8(t, zero), hi = _mm_unpackhi_epi8(t, zero);
    if constexpr (Silhouette) {
      lo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, 0xff), 0xff);
      hi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xff), 0xff);
    }
    lo = _mm_srli_epi16(_mm_mullo_epi16(lo, s.factor), 8);
    hi = _mm_srli_epi16(_mm_mullo_epi16(hi, s.factor), 8);
    if (opaque) {
      _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
      continue;
    }
    const __m128i dst = _mm_loadu_si128(at);
    _mm_storeu_si128(at, _mm_unpacklo_epi64(Put<B>(lo, dst), Put<B>(hi, _mm_srli_si128(dst, 8))));
  }
  for (; i < count; ++i) {
    if (src[i] == 0) continue;
    __m128i px = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(src[i])), zero);
    if constexpr (Silhouette) px = _mm_shufflelo_epi16(px, 0xff);
    px = _mm_srli_epi16(_mm_mullo_epi16(px, s.factor), 8);
    out[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(Put<B>(px, _mm_cvtsi32_si128(static_cast<int>(out[i])))));
  }
}

#if NF_SOFT_AVX2

NF_AVX2 inline __m256i Lerp16x16(__m256i a, __m256i b, __m256i w) {
  return _mm256_add_epi16(a, _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(b, a), w), 7));
}

// Four pixels in 16-bit lanes [a b | c d] over or added to the frame's four
// pixels `dst`; the result packed as four pixels.
template <SoftBlend B>
NF_AVX2 inline __m128i PutFour(__m256i px, __m128i dst) {
  __m256i sum;
  if constexpr (B == SoftBlend::Over) {
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px, 0xff), 0xff);
    const __m256i keep = _mm256_sub_epi16(_mm256_sub_epi16(_mm256_set1_epi16(256), alpha), _mm256_srli_epi16(alpha, 7));
    sum = _mm256_add_epi16(px, _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(dst), keep), 8));
  } else {
    sum = _mm256_and_si256(px, _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1));
  }
  const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(sum, sum), _MM_SHUFFLE(3, 1, 2, 0));
  if constexpr (B == SoftBlend::Over) return _mm256_castsi256_si128(packed);
  return _mm_adds_epu8(dst, _mm256_castsi256_si128(packed));
}

// Four pixels at a time. Wherever a draw is blended its samples step less
// than two texels, so the texel pairs of four neighbours lie within eight
// texels: one load per row and a permute fetch them all.
template <SoftBlend B, bool Silhouette>
NF_AVX2 void StraightRunFour(std::uint32_t* out, int count, std::int32_t u, std::int32_t du, const std::uint32_t* row,
                             std::ptrdiff_t below, const Shading& s) {
  if (du >= (2 << kFraction) || du <= -(2 << kFraction)) {
    StraightRun<B, Silhouette>(out, count, u, du, row, below, s);
    return;
  }
  const __m256i zero = _mm256_setzero_si256();
  const __m256i wy = _mm256_set1_epi16(static_cast<short>(s.fy));
  const __m256i factor = _mm256_broadcastsi128_si256(s.factor);
  const short fa = static_cast<short>(u), fb = static_cast<short>(u + du), fc = static_cast<short>(u + 2 * du),
              fd = static_cast<short>(u + 3 * du);
  __m256i fraction = _mm256_set_epi16(fd, fd, fd, fd, fc, fc, fc, fc, fb, fb, fb, fb, fa, fa, fa, fa);
  const __m256i step = _mm256_set1_epi16(static_cast<short>(4 * du));
  // Coordinates in the order the texels are wanted: a.left b.left a.right b.right, then c and d.
  __m256i lanes = _mm256_setr_epi32(u, u + du, u, u + du, u + 2 * du, u + 3 * du, u + 2 * du, u + 3 * du);
  const __m256i right = _mm256_setr_epi32(0, 0, 1, 1, 0, 0, 1, 1);
  const __m256i laneStep = _mm256_set1_epi32(4 * du);
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
  const bool opaqueTint = s.f[3] == 256;
  int i = 0;
  for (; i + 3 < count; i += 4, u += 4 * du, fraction = _mm256_add_epi16(fraction, step),
                        lanes = _mm256_add_epi32(lanes, laneStep)) {
    const int base = std::min(u, u + 3 * du) >> kFraction;
    const __m256i index =
        _mm256_sub_epi32(_mm256_add_epi32(_mm256_srai_epi32(lanes, kFraction), right), _mm256_set1_epi32(base));
    const std::uint32_t* t = row + base;
    const __m256i top =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(t)), index);
    const __m256i bottom =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + below)), index);
    const __m256i any = _mm256_or_si256(top, bottom);
    if (_mm256_testz_si256(any, any)) continue;
    const __m256i l = Lerp16x16(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bottom, zero), wy);
    const __m256i r = Lerp16x16(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bottom, zero), wy);
    __m256i px = Lerp16x16(l, r, _mm256_srli_epi16(fraction, kWeightShift));
    if constexpr (Silhouette) px = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px, 0xff), 0xff);
    px = _mm256_srli_epi16(_mm256_mullo_epi16(px, factor), 8);
    __m128i* at = reinterpret_cast<__m128i*>(out + i);
    if constexpr (B == SoftBlend::Over && !Silhouette) {
      // Inside an opaque sprite laid with full alpha the result is the
      // sample itself: the same bits without reading the frame.
      if (opaqueTint && _mm256_testc_si256(_mm256_and_si256(top, bottom), opaque)) {
        _mm_storeu_si128(at, _mm256_castsi256_si128(
                                 _mm256_permute4x64_epi64(_mm256_packus_epi16(px, px), _MM_SHUFFLE(3, 1, 2, 0))));
        continue;
      }
    }
    _mm_storeu_si128(at, PutFour<B>(px, _mm_loadu_si128(at)));
  }
  if (i < count) StraightRun<B, Silhouette>(out + i, count - i, u, du, row, below, s);
}

template <SoftBlend B, bool Silhouette>
NF_AVX2 void NearestRunFour(std::uint32_t* out, int count, std::int32_t u, std::int32_t du, const std::uint32_t* row,
                            const Shading& s) {
  const __m256i factor = _mm256_broadcastsi128_si256(s.factor);
  int i = 0;
  for (; i + 3 < count; i += 4, u += 4 * du) {
    const std::uint32_t a = row[u >> kFraction], b = row[(u + du) >> kFraction], c = row[(u + 2 * du) >> kFraction],
                        d = row[(u + 3 * du) >> kFraction];
    if ((a | b | c | d) == 0) continue;
    __m256i px = _mm256_cvtepu8_epi16(
        _mm_set_epi32(static_cast<int>(d), static_cast<int>(c), static_cast<int>(b), static_cast<int>(a)));
    if constexpr (Silhouette) px = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px, 0xff), 0xff);
    px = _mm256_srli_epi16(_mm256_mullo_epi16(px, factor), 8);
    __m128i* at = reinterpret_cast<__m128i*>(out + i);
    _mm_storeu_si128(at, PutFour<B>(px, _mm_loadu_si128(at)));
  }
  if (i < count) NearestRun<B, Silhouette>(out + i, count - i, u, du, row, s);
}

// Eight pixels in 16-bit lanes (four in each of `lo` and `hi`, as unpacked
// from the texels) over or added to the frame's eight pixels `dst`: Put's
// arithmetic, packed back.
template <SoftBlend B>
NF_AVX2 inline __m256i PutEight(__m256i lo, __m256i hi, __m256i dst) {
  const __m256i zero = _mm256_setzero_si256();
  if constexpr (B == SoftBlend::Over) {
    const __m256i full = _mm256_set1_epi16(256);
    const __m256i alo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lo, 0xff), 0xff);
    const __m256i ahi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(hi, 0xff), 0xff);
    const __m256i klo = _mm256_sub_epi16(_mm256_sub_epi16(full, alo), _mm256_srli_epi16(alo, 7));
    const __m256i khi = _mm256_sub_epi16(_mm256_sub_epi16(full, ahi), _mm256_srli_epi16(ahi, 7));
    lo = _mm256_add_epi16(lo, _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dst, zero), klo), 8));
    hi = _mm256_add_epi16(hi, _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dst, zero), khi), 8));
    return _mm256_packus_epi16(lo, hi);
  } else {
    const __m256i colour = _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
    return _mm256_adds_epu8(dst, _mm256_packus_epi16(_mm256_and_si256(lo, colour), _mm256_and_si256(hi, colour)));
  }
}

// Eight texels of an image at its own size at a time. The last few of a
// run are loaded whole with the texels past the run zeroed: a zero texel
// leaves its pixel as it was, so the eight frame pixels can be written back
// whole too, wherever the frame has `room` for them. Masked stores, the
// alternative, are slow on some processors, and runs are short (a spark's
// rows, a ball's rim): their tails are a good part of the work.
template <SoftBlend B, bool Silhouette>
NF_AVX2 void CopyRunEight(std::uint32_t* out, const std::uint32_t* src, int count, int room, const Shading& s) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xff000000u));
  const __m256i factor = _mm256_broadcastsi128_si256(s.factor);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const bool opaqueTint = B == SoftBlend::Over && !Silhouette && s.f[3] == 256;
  const bool white = opaqueTint && s.f[0] == 256 && s.f[1] == 256 && s.f[2] == 256;
  for (int i = 0; i < count; i += 8) {
    const bool whole = count - i >= 8;
    const __m256i mask = whole ? _mm256_set1_epi32(-1) : _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), lanes);
    // Texel rows are followed by a border and eight spare texels: a whole load never leaves the image.
    const __m256i t = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)), mask);
    if (_mm256_testz_si256(t, t)) continue;
    __m256i* at = reinterpret_cast<__m256i*>(out + i);
    if (whole && opaqueTint && _mm256_testc_si256(t, alphas)) {
      if (white) {
        _mm256_storeu_si256(at, t);
        continue;
      }
      const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(t, zero), factor), 8);
      const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(t, zero), factor), 8);
      _mm256_storeu_si256(at, _mm256_packus_epi16(lo, hi));
      continue;
    }
    __m256i lo = _mm256_unpacklo_epi8(t, zero), hi = _mm256_unpackhi_epi8(t, zero);
    if constexpr (Silhouette) {
      lo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lo, 0xff), 0xff);
      hi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(hi, 0xff), 0xff);
    }
    lo = _mm256_srli_epi16(_mm256_mullo_epi16(lo, factor), 8);
    hi = _mm256_srli_epi16(_mm256_mullo_epi16(hi, factor), 8);
    if (whole || room - i >= 8) {
      _mm256_storeu_si256(at, PutEight<B>(lo, hi, _mm256_loadu_si256(at)));
    } else {
      int* p = reinterpret_cast<int*>(at);
      _mm256_maskstore_epi32(p, mask, PutEight<B>(lo, hi, _mm256_maskload_epi32(p, mask)));
    }
  }
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

#endif  // NF_SOFT_AVX2

#else  // the same arithmetic one channel at a time, for targets without SSE2

Shading ShadingOf(const std::uint16_t f[4]) {
  Shading s;
  for (int i = 0; i < 4; ++i) s.f[i] = f[i];
  return s;
}

inline int Lerp7(int a, int b, unsigned w) { return a + (((b - a) * static_cast<int>(w)) >> 7); }

template <SoftBlend B, bool Silhouette>
inline void Put(std::uint32_t* out, int px[4], const std::uint16_t f[4]) {
  if constexpr (Silhouette) px[0] = px[1] = px[2] = px[3];
  for (int c = 0; c < 4; ++c) px[c] = (px[c] * f[c]) >> 8;
  std::uint8_t* d = reinterpret_cast<std::uint8_t*>(out);
  if constexpr (B == SoftBlend::Over) {
    const int keep = 256 - px[3] - (px[3] >> 7);
    for (int c = 0; c < 4; ++c) d[c] = static_cast<std::uint8_t>(std::min(255, px[c] + ((d[c] * keep) >> 8)));
  } else {
    for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(std::min(255, px[c] + d[c]));
  }
}

template <SoftBlend B, bool Silhouette>
inline void ShadeOne(std::uint32_t* out, const std::uint32_t* t, std::ptrdiff_t below, unsigned fx, unsigned fy,
                     const std::uint16_t f[4]) {
  if ((t[0] | t[1] | t[below] | t[below + 1]) == 0) return;
  const std::uint8_t* q[4] = {reinterpret_cast<const std::uint8_t*>(t), reinterpret_cast<const std::uint8_t*>(t + 1),
                              reinterpret_cast<const std::uint8_t*>(t + below),
                              reinterpret_cast<const std::uint8_t*>(t + below + 1)};
  int px[4];
  for (int c = 0; c < 4; ++c) px[c] = Lerp7(Lerp7(q[0][c], q[2][c], fy), Lerp7(q[1][c], q[3][c], fy), fx);
  Put<B, Silhouette>(out, px, f);
}

template <SoftBlend B, bool Silhouette>
void StraightRun(std::uint32_t* out, int count, std::int32_t u, std::int32_t du, const std::uint32_t* row,
                 std::ptrdiff_t below, const Shading& s) {
  for (int i = 0; i < count; ++i, u += du) {
    ShadeOne<B, Silhouette>(out + i, row + (u >> kFraction), below, WeightOf(u), s.fy, s.f);
  }
}

template <SoftBlend B, bool Silhouette>
void NearestRun(std::uint32_t* out, int count, std::int32_t u, std::int32_t du, const std::uint32_t* row,
                const Shading& s) {
  for (int i = 0; i < count; ++i, u += du) {
    const std::uint32_t t = row[u >> kFraction];
    if (t == 0) continue;
    const std::uint8_t* q = reinterpret_cast<const std::uint8_t*>(&t);
    int px[4] = {q[0], q[1], q[2], q[3]};
    Put<B, Silhouette>(out + i, px, s.f);
  }
}

template <SoftBlend B, bool Silhouette>
void ShadeAt(std::uint32_t* out, const std::uint32_t* t, std::ptrdiff_t below, std::int32_t u, std::int32_t v,
             const Shading& s) {
  ShadeOne<B, Silhouette>(out, t, below, WeightOf(u), WeightOf(v), s.f);
}

template <SoftBlend B, bool Silhouette>
void CopyRun(std::uint32_t* out, const std::uint32_t* src, int count, int /*room*/, const Shading& s) {
  for (int i = 0; i < count; ++i) {
    if (src[i] == 0) continue;
    const std::uint8_t* q = reinterpret_cast<const std::uint8_t*>(src + i);
    int px[4] = {q[0], q[1], q[2], q[3]};
    Put<B, Silhouette>(out + i, px, s.f);
  }
}

#endif

template <SoftBlend B, bool Silhouette>
void TurnedRun(std::uint32_t* out, int count, TurnedRow r, const SoftImage& image, const SoftImage::Level& level,
               const Shading& s) {
  for (int i = 0; i < count; ++i, r.u += r.du, r.v += r.dv) {
    const std::int32_t u = std::clamp(r.u, 0, r.uMax), v = std::clamp(r.v, 0, r.vMax);
    ShadeAt<B, Silhouette>(out + i, image.Row(level, v >> kFraction) + (u >> kFraction), level.stride, u, v, s);
  }
}

TurnedFn PickTurned(SoftBlend blend, bool silhouette) {
  static constexpr TurnedFn kTable[2][2] = {
      {TurnedRun<SoftBlend::Over, false>, TurnedRun<SoftBlend::Over, true>},
      {TurnedRun<SoftBlend::Add, false>, TurnedRun<SoftBlend::Add, true>},
  };
  return kTable[blend == SoftBlend::Add][silhouette];
}

// Calls `run(out, texels, count, room)` for the ink of every row, on either
// side of the row's widest gap (a ring's hole).
template <typename Run>
[[gnu::always_inline]] inline void ForEachInk(const CopyJob& job, const Run& run) {
  const SoftImage& image = *job.image;
  const SoftImage::Level& l = *job.level;
  std::uint32_t* out = job.out;
  for (int r = job.row; r < job.row + job.rows; ++r, out += job.pitch) {
    const SoftImage::Span& s = image.SpanAt(l, r);
    if (s.first >= s.last) continue;
    const std::uint32_t* texels = image.Row(l, r);
    const int room = static_cast<int>(std::min<std::ptrdiff_t>(job.end - out, 1 << 30));
    const bool gap = s.gapLast > s.gapFirst;
    const int pieces[2][2] = {{s.first, gap ? s.gapFirst : s.last}, {gap ? s.gapLast : s.last, s.last}};
    for (const auto& p : pieces) {
      const int a = std::max(p[0], job.c0), b = std::min(p[1], job.c1);
      if (a < b) run(out + a, texels + a, b - a, room - a);
    }
  }
}

template <SoftBlend B, bool Silhouette>
void CopyRows(const CopyJob& job) {
  ForEachInk(job, [&job](std::uint32_t* out, const std::uint32_t* texels, int count, int room) {
    CopyRun<B, Silhouette>(out, texels, count, room, job.shading);
  });
}

#if NF_SOFT_AVX2
template <SoftBlend B, bool Silhouette>
NF_AVX2 void CopyRowsEight(const CopyJob& job) {
  ForEachInk(job, [&job](std::uint32_t* out, const std::uint32_t* texels, int count, int room) NF_AVX2 {
    CopyRunEight<B, Silhouette>(out, texels, count, room, job.shading);
  });
}
#endif

CopyFn PickCopy(SoftBlend blend, bool silhouette, bool wide) {
#if NF_SOFT_AVX2
  static constexpr CopyFn kWide[2][2] = {
      {CopyRowsEight<SoftBlend::Over, false>, CopyRowsEight<SoftBlend::Over, true>},
      {CopyRowsEight<SoftBlend::Add, false>, CopyRowsEight<SoftBlend::Add, true>},
  };
  if (wide && HasAvx2()) return kWide[blend == SoftBlend::Add][silhouette];
#else
  (void)wide;
#endif
  static constexpr CopyFn kTable[2][2] = {
      {CopyRows<SoftBlend::Over, false>, CopyRows<SoftBlend::Over, true>},
      {CopyRows<SoftBlend::Add, false>, CopyRows<SoftBlend::Add, true>},
  };
  return kTable[blend == SoftBlend::Add][silhouette];
}

void FillRow(std::uint32_t* p, int count, std::uint32_t value) {
  // Four at a time: std::fill stays one store per pixel at -O2.
  const std::uint32_t four[4] = {value, value, value, value};
  int i = 0;
  for (; i + 4 <= count; i += 4) std::memcpy(p + i, four, 16);
  for (; i < count; ++i) p[i] = value;
}

// A translucent colour over a row; `px` premultiplied. Two channels share
// one multiply (a lane's product stays under 2^16), and no channel can pass
// 255: a premultiplied channel is at most its alpha, and keep scales the
// rest to at most 255 minus that alpha. Full-screen dimmers blend half a
// million pixels a frame.
template <typename Word>
Word BlendPixels(Word d, std::uint32_t keep, std::uint32_t add) {
  constexpr std::uint32_t kLanes = 0x00FF00FFu;
  const Word even = (((d & kLanes) * keep) >> 8) & kLanes;
  const Word odd = (((d >> 8) & kLanes) * keep) & ~kLanes;
  return (even | odd) + add;
}

// Four pixels at a time in the compilers' vector type (GCC and Clang alike):
// GCC leaves the plain loop scalar at -O2.
void BlendRow(std::uint32_t* p, int count, const std::uint8_t px[4]) {
  using Four = std::uint32_t __attribute__((vector_size(16)));
  const std::uint32_t keep = 256 - px[3] - (px[3] >> 7);
  std::uint32_t add;
  std::memcpy(&add, px, 4);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    Four d;
    std::memcpy(&d, p + i, sizeof d);
    d = BlendPixels(d, keep, add);
    std::memcpy(p + i, &d, sizeof d);
  }
  for (; i < count; ++i) p[i] = BlendPixels(p[i], keep, add);
}

// Calls `run(out, count, u, texels, fy)` for every stretch of a row that can
// Output columns [begin, end) of a row, relative to its first drawn column.
struct Range {
  int begin = 0, end = 0;
};

// touch ink.
// Rows this short (sparks, stars, far glyphs) are drawn whole: trimming each
// to its ink would cost more than the pixels it saves, and so would the
// wide kernels' setup.
constexpr int kShortRow = 24;

template <bool Nearest, typename Run>
[[gnu::always_inline]] inline void ForEachRun(const RowJob& job, const Run& run) {
  const SoftImage& image = *job.image;
  const SoftImage::Level& l = *job.level;
  const Axis u = job.u;
  const int count = job.count;
  const float perColumn = u.step != 0 ? 1.0f / static_cast<float>(u.step) : 0;
  // Tall draws look their columns up: for each texel column c, how many
  // output columns come before the first whose coordinate's whole part
  // reaches c (counted from the side the coordinates start on).
  constexpr int kTableTexels = 512;
  std::int32_t reach[kTableTexels + 1];
  const bool table = job.rows >= kShortRow && u.step != 0 && l.stride < kTableTexels;
  if (table) {
    std::int32_t at = u.start;
    int k = 0;
    if (u.step > 0) {
      for (int c = 0; c <= l.stride; ++c) {
        for (; k < count && (at >> kFraction) < c; ++k) at += u.step;
        reach[c] = k;
      }
    } else {
      for (int c = l.stride; c >= 0; --c) {
        for (; k < count && (at >> kFraction) >= c; ++k) at += u.step;
        reach[c] = k;
      }
    }
  }
  // The columns whose coordinate's whole part lies in [first, last].
  auto columns = [&](int first, int last) {
    if (first > last) return Range{};
    if (table) {
      first = std::max(first, 0);
      return u.step > 0 ? Range{reach[first], reach[last + 1]} : Range{reach[last + 1], reach[first]};
    }
    if (u.step == 0) {
      const int whole = u.start >> kFraction;
      return whole >= first && whole <= last ? Range{0, count} : Range{};
    }
    const float a = (static_cast<float>(first) * 65536.0f - static_cast<float>(u.start)) * perColumn;
    const float b = (static_cast<float>(last + 1) * 65536.0f - static_cast<float>(u.start)) * perColumn;
    // A column more on each side than the exact bounds: rounding never loses ink.
    return Range{std::max(0, static_cast<int>(std::min(a, b)) - 1), std::min(count, static_cast<int>(std::max(a, b)) + 2)};
  };
  // A bilinear sample reaches one texel further right and down than its whole part.
  constexpr int kReach = Nearest ? 0 : 1;
  std::int32_t v = job.v.start;
  std::uint32_t* out = job.out;
  for (int row = 0; row < job.rows; ++row, v += job.v.step, out += job.pitch) {
    const int iv = v >> kFraction;
    SoftImage::Span s = image.SpanAt(l, iv);
    if constexpr (kReach) {
      const SoftImage::Span& below = image.SpanAt(l, iv + 1);
      if (s.first >= s.last) {
        s = below;
      } else if (below.first < below.last) {
        s = {std::min(s.first, below.first), std::max(s.last, below.last), std::max(s.gapFirst, below.gapFirst),
             std::min(s.gapLast, below.gapLast)};
      }
    }
    if (s.first >= s.last) continue;
    // Samples whose texels lie wholly inside the gap are skipped.
    Range ranges[2];
    if (s.gapLast - 1 - kReach >= s.gapFirst) {
      ranges[0] = columns(s.first - kReach, s.gapFirst - 1);
      ranges[1] = columns(s.gapLast - kReach, s.last - 1);
      if (ranges[1].begin < ranges[0].begin) std::swap(ranges[0], ranges[1]);  // a mirrored image
      ranges[1].begin = std::max(ranges[1].begin, ranges[0].end);  // never a pixel twice
    } else {
      ranges[0] = columns(s.first - kReach, s.last - 1);
    }
    const unsigned fy = WeightOf(v);
    const std::uint32_t* texels = image.Row(l, iv);
    for (const Range& r : ranges) {
      if (r.begin < r.end) run(out + r.begin, r.end - r.begin, u.start + r.begin * u.step, texels, fy);
    }
  }
}

// The runs of one kind of draw, two pixels at a time or, with `Wide`, four.
template <SoftBlend B, bool Silhouette, bool Nearest, bool Wide>
struct Runs {
  std::int32_t du;
  std::ptrdiff_t below;
  Shading shading;

  void operator()(std::uint32_t* out, int count, std::int32_t u, const std::uint32_t* texels, unsigned fy) const {
    Shading s = shading;
    s.fy = fy;
#if NF_SOFT_AVX2
    // Setting up the wide lanes costs about a dozen pixels' work.
    if constexpr (Wide) {
      if (count >= kShortRow && Nearest) return NearestRunFour<B, Silhouette>(out, count, u, du, texels, s);
      if (count >= kShortRow) return StraightRunFour<B, Silhouette>(out, count, u, du, texels, below, s);
    }
#endif
    if constexpr (Nearest) {
      NearestRun<B, Silhouette>(out, count, u, du, texels, s);
    } else {
      StraightRun<B, Silhouette>(out, count, u, du, texels, below, s);
    }
  }
};


template <SoftBlend B, bool Silhouette, bool Nearest, bool Wide>
void DrawRows(RowJob job) {
  if (job.count > kShortRow) {
    ForEachRun<Nearest>(job, Runs<B, Silhouette, Nearest, Wide>{job.u.step, job.level->stride, job.shading});
    return;
  }
  const Runs<B, Silhouette, Nearest, false> run{job.u.step, job.level->stride, job.shading};
  const SoftImage& image = *job.image;
  const SoftImage::Level& l = *job.level;
  std::int32_t v = job.v.start;
  std::uint32_t* out = job.out;
  for (int row = 0; row < job.rows; ++row, v += job.v.step, out += job.pitch) {
    const int iv = v >> kFraction;
    const SoftImage::Span& s = image.SpanAt(l, iv);
    if (s.first >= s.last) {
      if constexpr (Nearest) continue;
      const SoftImage::Span& below = image.SpanAt(l, iv + 1);
      if (below.first >= below.last) continue;
    }
    run(out, job.count, job.u.start, image.Row(l, iv), WeightOf(v));
  }
}

template <bool Wide>
RowsFn PickRowsOf(SoftBlend blend, bool silhouette, bool nearest) {
  static constexpr RowsFn kTable[2][2][2] = {
      {{DrawRows<SoftBlend::Over, false, false, Wide>, DrawRows<SoftBlend::Over, false, true, Wide>},
       {DrawRows<SoftBlend::Over, true, false, Wide>, DrawRows<SoftBlend::Over, true, true, Wide>}},
      {{DrawRows<SoftBlend::Add, false, false, Wide>, DrawRows<SoftBlend::Add, false, true, Wide>},
       {DrawRows<SoftBlend::Add, true, false, Wide>, DrawRows<SoftBlend::Add, true, true, Wide>}},
  };
  return kTable[blend == SoftBlend::Add][silhouette][nearest];
}

RowsFn PickRows(SoftBlend blend, bool silhouette, bool nearest, bool wide) {
#if NF_SOFT_AVX2
  if (wide && HasAvx2()) return PickRowsOf<true>(blend, silhouette, nearest);
#else
  (void)wide;
#endif
  return PickRowsOf<false>(blend, silhouette, nearest);
}

}  // namespace nf::soft
