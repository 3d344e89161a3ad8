// Images made ready for the canvas: premultiplied, with half-size levels,
// bordered, and each row's ink found once.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/soft_canvas.hpp"
#include "platform/soft_kernels.hpp"

namespace nf {

using soft::Bytes;

void SoftImage::Renew() {
  // Atomic only so that images made on several threads still never share one.
  static std::atomic<std::uint64_t> next{1};
  id_ = next.fetch_add(1, std::memory_order_relaxed);
}

void SoftImage::Clear() {
  Renew();
  texels_.clear();
  spans_.clear();
  levels_.clear();
}

void SoftImage::Reserve(std::size_t texels, std::size_t rows, int levels) {
  texels_.reserve(texels);
  spans_.reserve(rows);
  levels_.reserve(static_cast<std::size_t>(std::max(1, levels)));
}

void SoftImage::AddLevel(int width, int height) {
  Level l;
  l.width = width;
  l.height = height;
  l.stride = width + 2;
  if (!levels_.empty()) {
    const Level& prev = levels_.back();
    l.origin = prev.origin + static_cast<std::size_t>(prev.stride) * static_cast<std::size_t>(prev.height + 2);
    l.spans = prev.spans + static_cast<std::size_t>(prev.height + 2);
  }
  levels_.push_back(l);
}

void SoftImage::Lay(int width, int height, int maxLevels) {
  Clear();
  // Every level first, so the storage is sized once.
  for (int w = width, h = height;; w = (w + 1) / 2, h = (h + 1) / 2) {
    AddLevel(w, h);
    if (LevelCount() >= std::max(1, maxLevels) || (w == 1 && h == 1)) break;
  }
  const Level& last = levels_.back();
  // Eight texels more than the levels hold: a wide load may reach past the last row.
  texels_.resize(last.origin + static_cast<std::size_t>(last.stride) * static_cast<std::size_t>(last.height + 2) + 8);
  spans_.resize(last.spans + static_cast<std::size_t>(last.height + 2));
}

std::uint8_t* SoftImage::Begin(int width, int height) {
  Clear();
  if (width <= 0 || height <= 0) return nullptr;
  Lay(width, height, 1);
  std::fill(texels_.begin(), texels_.end(), 0u);
  return Bytes(texels_.data() + levels_[0].origin + levels_[0].stride + 1);
}

void SoftImage::Finish() {
  Renew();
  if (!levels_.empty()) FinishLevel(levels_[0]);
}

void SoftImage::Assign(const std::uint8_t* rgba, int width, int height, int pitch, int maxLevels) {
  Clear();
  if (!rgba || width <= 0 || height <= 0) return;
  Lay(width, height, maxLevels);

  const Level& base = levels_[0];
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
    std::uint8_t* dst = Bytes(texels_.data() + base.origin + static_cast<std::size_t>(y + 1) * base.stride + 1);
    for (int x = 0; x < width; ++x, src += 4, dst += 4) PremultiplyTexel(src, src[3], dst);
  }
  FinishLevel(base);
  for (std::size_t i = 1; i < levels_.size(); ++i) {
    BuildHalf(levels_[i - 1], levels_[i]);
    FinishLevel(levels_[i]);
  }
  Renew();
}

void SoftImage::BuildHalf(const Level& from, const Level& to) {
  // A 2 x 2 box of premultiplied texels; an odd last column or row repeats.
  auto row = [&](int y) {
    y = std::min(y, from.height - 1);
    return Bytes(texels_.data() + from.origin + static_cast<std::size_t>(y + 1) * from.stride + 1);
  };
  for (int y = 0; y < to.height; ++y) {
    const std::uint8_t* upper = row(2 * y);
    const std::uint8_t* lower = row(2 * y + 1);
    std::uint8_t* dst = Bytes(texels_.data() + to.origin + static_cast<std::size_t>(y + 1) * to.stride + 1);
    for (int x = 0; x < to.width; ++x, dst += 4) {
      const std::size_t left = static_cast<std::size_t>(2 * x) * 4;
      const std::size_t right = static_cast<std::size_t>(std::min(2 * x + 1, from.width - 1)) * 4;
      for (std::size_t c = 0; c < 4; ++c) {
        const unsigned sum = upper[left + c] + upper[right + c] + lower[left + c] + lower[right + c];
        dst[c] = static_cast<std::uint8_t>((sum + 2) / 4);
      }
    }
  }
}

namespace {

// A row's ink as one bit per texel, 64 to a word: its span then comes from
// bit scans instead of a test and a branch per texel.
constexpr int kInkWords = 64;  // rows of up to 4096 texels; wider ones are scanned texel by texel

void InkBits(const std::uint32_t* row, int count, std::uint64_t* words) {
  std::fill(words, words + (count + 63) / 64, 0);
  int x = 0;
#if NF_SOFT_SSE2
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u)), zero = _mm_setzero_si128();
  for (; x + 4 <= count; x += 4) {
    const __m128i t = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), alpha);
    const auto empty = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(t, zero))));
    words[x >> 6] |= static_cast<std::uint64_t>(~empty & 0xfu) << (x & 63);
  }
#endif
  for (; x < count; ++x) words[x >> 6] |= static_cast<std::uint64_t>((row[x] >> 24) != 0) << (x & 63);
}

// The first texel at or after `from` that has ink (or, with `ink` false,
// none); `count` when there is none.
int NextInk(const std::uint64_t* words, int count, int from, bool ink) {
  for (int w = from >> 6; w * 64 < count; ++w) {
    std::uint64_t bits = ink ? words[w] : ~words[w];
    if (w == from >> 6) bits &= ~std::uint64_t{0} << (from & 63);
    if (bits) return std::min(count, w * 64 + __builtin_ctzll(bits));
  }
  return count;
}

SoftImage::Span SpanOfInk(const std::uint64_t* words, int count) {
  SoftImage::Span span{count, 0, 0, 0};
  const int first = NextInk(words, count, 0, true);
  if (first >= count) return span;
  int last = first + 1;
  for (int w = (count - 1) >> 6; w >= 0; --w) {
    if (words[w]) {
      last = w * 64 + 64 - __builtin_clzll(words[w]);
      break;
    }
  }
  span.first = first;
  span.last = last;
  // Every gap between ink; the first of the widest is kept.
  for (int at = first;;) {
    const int hole = NextInk(words, count, at, false);
    if (hole >= last) break;
    const int ink = NextInk(words, count, hole, true);
    if (ink - hole > span.gapLast - span.gapFirst) {
      span.gapFirst = hole;
      span.gapLast = ink;
    }
    at = ink;
  }
  return span;
}

// The same, texel by texel, for rows too wide for the bits.
SoftImage::Span SpanOfRow(const std::uint32_t* row, int count) {
  SoftImage::Span span{count, 0, 0, 0};
  int gapStart = -1;
  for (int x = 0; x < count; ++x) {
    if ((row[x] >> 24) == 0) {
      if (gapStart < 0 && span.first < span.last) gapStart = x;
      continue;
    }
    // Ink after a gap: the gap is inside the row's ink; keep the widest.
    if (gapStart >= 0 && x - gapStart > span.gapLast - span.gapFirst) {
      span.gapFirst = gapStart;
      span.gapLast = x;
    }
    gapStart = -1;
    span.first = std::min(span.first, x);
    span.last = x + 1;
  }
  return span;
}

}  // namespace

void SoftImage::FinishLevel(const Level& l) {
  std::uint32_t* rows = texels_.data() + l.origin;
  const std::size_t stride = static_cast<std::size_t>(l.stride);
  // The border repeats the edge, so bilinear sampling at the rim clamps.
  for (int y = 1; y <= l.height; ++y) {
    std::uint32_t* row = rows + y * stride;
    row[0] = row[1];
    row[l.width + 1] = row[l.width];
  }
  std::memcpy(rows, rows + stride, stride * 4);
  std::memcpy(rows + (l.height + 1) * stride, rows + l.height * stride, stride * 4);
  std::uint64_t words[kInkWords];
  for (int y = 0; y < l.height + 2; ++y) {
    const std::uint32_t* row = rows + y * stride;
    Span& span = spans_[l.spans + static_cast<std::size_t>(y)];
    if (l.stride > 64 * kInkWords) {
      span = SpanOfRow(row, l.stride);
      continue;
    }
    InkBits(row, l.stride, words);
    span = SpanOfInk(words, l.stride);
  }
}

// ---------------------------------------------------------------- canvas

}  // namespace nf
